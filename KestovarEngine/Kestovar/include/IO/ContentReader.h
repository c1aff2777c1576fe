#pragma once

// Typed reading of one XML element of a content file (levels, objects,
// sprites, emitters, layouts, sound lists ...), with defaults and checks where
// the values come in.
//
// Every value a file gives is checked before it is used: numbers must be
// numbers (the whole text, not a prefix), finite and within the range the
// caller names; flags must be a true or false word; names of enumerators must
// be in the caller's table. A value that fails is refused: the read leaves the
// default in place and logs one line naming the file, the line, the element
// and the attribute, with the reason and the text:
//
//   [Kestovar] ERROR:/Objects/fan.xml, line 12: attribute "speed" of <Fan>
//   is not a finite number: "nan"
//
// A missing attribute is not an error for the optional reads (the default
// stands, silently); `require` logs it as "is missing" and counts it.
//
// Typical use, a definition read over its defaults:
//
//   ObjectDefinition def = ObjectDefinition::defaults();
//   ContentReader in(path, element);
//   in.require("name", def.name);
//   def.mass = in.number("mass", def.mass, FloatRange::above(0.0f));
//   def.layer = in.integer("layer", def.layer, IntRange::between(0, 15));
//   def.solid = in.flag("solid", def.solid);
//   def.offset = in.vector2("offset", def.offset);
//   def.shape = in.choice("shape", kShapes, def.shape); // {{"circle", Shape::Circle}, ...}
//   in.forEachChild("Part", [&](ContentReader& part) { ... });
//   if (!in.ok()) ... // something was refused or missing (already logged)
//
// The value-returning reads (`text`, `integer`, `number`, `flag`, `vector2`,
// `color`, `choice`) give the fallback when the attribute is missing or
// refused. The `read` forms write `out` only when the attribute is there and
// accepted, and tell which happened; use `has` to tell a missing attribute
// from a refused one. `refuse` logs a value the caller rejects for its own
// reasons (a minimum above its maximum) in the same form.
//
// A reader is a small value bound to one element; `at` and `forEachChild` give
// readers of other elements of the same file. Nothing is kept of the document,
// which must outlive the reader. Main thread, like all content loading.

#include "IO/ContentText.h"
#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

#include <libxml/tree.h>

#include <cstddef>
#include <string>

namespace Kestovar
{

// A name a content file may use for an enumerator.
template <class E>
struct ContentChoice
{
    const char* name;
    E value;
};

class ContentReader
{
public:
    // How names of enumerators are compared with the file's text.
    enum class Case
    {
        Exact,
        Any, // ASCII letters in any case
    };

    // `file` names the content in log lines (the path it was read from).
    ContentReader(std::string file, xmlNodePtr element);
    // Names the file by the document's URL (the name given to the parser),
    // for code that is handed an element without its path.
    explicit ContentReader(xmlNodePtr element);

    // A reader of another element of the same file.
    ContentReader at(xmlNodePtr element) const { return ContentReader(mFile, element); }

    const std::string& file() const { return mFile; }
    xmlNodePtr element() const { return mElement; }
    const char* elementName() const;
    long line() const;

    // Whether `node` is an element called `name`.
    static bool isElement(xmlNodePtr node, const char* name);

    // Calls visit(reader) for each child element named `name` (every child
    // element when `name` is null), in document order.
    template <class Visit>
    void forEachChild(const char* name, Visit visit) const
    {
        for (xmlNodePtr child = mElement != nullptr ? mElement->children : nullptr; child != nullptr;
             child = child->next)
        {
            if (child->type == XML_ELEMENT_NODE && (name == nullptr || isElement(child, name)))
            {
                ContentReader reader = at(child);
                visit(reader);
            }
        }
    }

    bool has(const char* name) const;
    // The element's text content (its text and that of its descendants).
    std::string content() const;

    // Value-returning reads: the fallback when missing or refused.
    std::string text(const char* name, const std::string& fallback = std::string()) const;
    int integer(const char* name, int fallback, const IntRange& range = IntRange::any());
    float number(const char* name, float fallback, const FloatRange& range = FloatRange::any());
    bool flag(const char* name, bool fallback);
    // "x y", both numbers within `range`.
    Vector2 vector2(const char* name, const Vector2& fallback, const FloatRange& range = FloatRange::any());
    // "r g b" or "r g b a", channels 0-255 (alpha 255 when not given).
    Color color(const char* name, const Color& fallback);
    template <class E, std::size_t N>
    E choice(const char* name, const ContentChoice<E> (&choices)[N], E fallback, Case match = Case::Exact)
    {
        read(name, fallback, choices, match);
        return fallback;
    }

    // Reads into `out`: true when the attribute is there and accepted; `out`
    // is left alone otherwise.
    bool read(const char* name, std::string& out) const;
    bool read(const char* name, int& out, const IntRange& range = IntRange::any());
    bool read(const char* name, float& out, const FloatRange& range = FloatRange::any());
    bool read(const char* name, bool& out);
    bool read(const char* name, Vector2& out, const FloatRange& range = FloatRange::any());
    bool read(const char* name, Color& out);
    template <class E, std::size_t N>
    bool read(const char* name, E& out, const ContentChoice<E> (&choices)[N], Case match = Case::Exact)
    {
        return readWith(name, [&](const std::string& text) {
            for (const ContentChoice<E>& choice : choices)
            {
                if (sameName(text, choice.name, match))
                {
                    out = choice.value;
                    return ContentText::Refusal();
                }
            }
            return ContentText::Refusal("is not one of " + listNames(choices, N));
        });
    }
    // Exactly N (at most 8) numbers separated by blanks, each within `range`.
    template <std::size_t N>
    bool read(const char* name, float (&out)[N], const FloatRange& range = FloatRange::any())
    {
        static_assert(N >= 1 && N <= 8, "from 1 to 8 numbers");
        return readFloats(name, out, static_cast<int>(N), static_cast<int>(N), range) == static_cast<int>(N);
    }
    // From `least` to `most` (at most 8) numbers separated by blanks; only the
    // numbers given are written. Returns how many were read, 0 when missing or
    // refused.
    int readFloats(const char* name, float* out, int least, int most, const FloatRange& range = FloatRange::any());

    // As `read`, but a missing attribute is logged and counted as well.
    template <class T, class... Rest>
    bool require(const char* name, T& out, Rest&&... rest)
    {
        if (!has(name))
        {
            refuse(name, "is missing");
            return false;
        }
        return read(name, out, static_cast<Rest&&>(rest)...);
    }

    // Logs the attribute as refused for `problem` (with its text when it is
    // there) and counts it.
    void refuse(const char* name, const std::string& problem);

    // Logs the element's own text as refused for `problem` and counts it.
    void refuseContent(const std::string& problem);

    // Nothing was refused or missing through this reader so far.
    bool ok() const { return mRefusals == 0; }
    int refusals() const { return mRefusals; }

private:
    // Reads the attribute's text and converts it with `convert` (which gives
    // a refusal or an empty one): true when there and accepted.
    template <class Convert>
    bool readWith(const char* name, Convert convert)
    {
        std::string text;
        if (!read(name, text))
        {
            return false;
        }
        const ContentText::Refusal why = convert(text);
        if (!why.empty())
        {
            refuse(name, why);
            return false;
        }
        return true;
    }
    static bool sameName(const std::string& text, const char* name, Case match);
    template <class E>
    static std::string listNames(const ContentChoice<E>* choices, std::size_t count)
    {
        std::string names;
        for (std::size_t i = 0; i < count; ++i)
        {
            names += (i == 0 ? "\"" : ", \"") + std::string(choices[i].name) + "\"";
        }
        return names;
    }

    std::string mFile;
    xmlNodePtr mElement;
    int mRefusals = 0;
};

} // namespace Kestovar
