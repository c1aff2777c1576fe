/*
 * Tests the XML helpers built on libxml2: loading a document from memory, finding nodes,
 * converting attributes, moving property lists to and from XML, and walking elements and
 * attributes with iterators. The fixture holds one parsed document at a time, replaces it on each
 * load and frees it at teardown, so a node from an earlier load must not be used after a later
 * one. It also changes the logging threshold while a test runs and restores it afterwards. The
 * death test at the end works without the fixture and checks that misused iterators abort.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include "IO/XML.h"
#include "Utilities/Color.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

namespace
{

using Kestovar::Property;
using Kestovar::PropertyList;
using Kestovar::XML;
using Kestovar::XMLDocument;

class XMLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The threshold is a static shared by the whole test program, so it is saved here and put
        // back in TearDown; otherwise the Fatal setting would carry over into later tests.
        mSavedSeverity = Kestovar::Logger::mMinimalSeverityToLog;
        Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
    }
    void TearDown() override
    {
        if (mDoc)
            xmlFreeDoc(mDoc);
        Kestovar::Logger::mMinimalSeverityToLog = mSavedSeverity;
    }

    xmlNodePtr load(const std::string& text, const std::string& root)
    {
        if (mDoc)
            xmlFreeDoc(mDoc);
        // Cleared before the new load, so that a failed one cannot leave the freed pointer behind
        // for TearDown to free again.
        mDoc = nullptr;
        return XML::loadDocMemory(text.data(), text.size(), root, mDoc);
    }

    xmlDocPtr mDoc = nullptr;
    int mSavedSeverity = 0;
};

struct LoadCase
{
    const char* label;
    // A std::string with its own length, so that a case can hold zero bytes, as the binary one
    // does.
    std::string text;
    std::string root;
    bool loads;
    std::string printed; // what goes to standard output
};

TEST_F(XMLTest, LoadChecksWellFormednessAndRootName)
{
    // Text that is malformed or has no root gives one common message, while a wrong root name
    // gives a message quoting both names. The case with two roots fails although the first root
    // matches, because well-formed XML has a single root element.
    const std::vector<LoadCase> cases = {
        {"matching root", "<SoundList><Group id='1'/></SoundList>", "SoundList", true, ""},
        {"other root", "<SoundList/>", "Widgets", false,
         "ERROR! Xml file root(SoundList) does not match 'Widgets' in XML\n"},
        {"case matters", "<soundlist/>", "SoundList", false,
         "ERROR! Xml file root(soundlist) does not match 'SoundList' in XML\n"},
        {"empty", "", "SoundList", false, "ERROR! no root element in XML\n"},
        {"declaration only", "<?xml version=\"1.0\"?>", "SoundList", false, "ERROR! no root element in XML\n"},
        {"truncated", "<SoundList><Group id='1'>", "SoundList", false, "ERROR! no root element in XML\n"},
        {"unclosed attribute", "<SoundList a='1/>", "SoundList", false, "ERROR! no root element in XML\n"},
        {"binary", std::string("\x00\xff\xfe<", 4), "SoundList", false, "ERROR! no root element in XML\n"},
        {"two roots", "<A/><A/>", "A", false, "ERROR! no root element in XML\n"},
    };
    for (const LoadCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Capturing starts just before load() and ends just after it, so the text compared comes
        // from this call alone and not from the XMLDocument built below.
        testing::internal::CaptureStdout();
        xmlNodePtr root = load(c.text, c.root);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(root != nullptr, c.loads);
        EXPECT_EQ(mDoc != nullptr, c.loads);
        EXPECT_EQ(printed, c.printed);

        // The wrapper class must agree with the raw loader on the same text.
        XMLDocument document(c.text.data(), c.text.size(), c.root);
        EXPECT_EQ(document.isLoaded(), c.loads);
    }
}

TEST_F(XMLTest, WhitespaceStaysAsTextNodes)
{
    xmlNodePtr root = load("<R>\n  <A/>\n</R>", "R");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->children, nullptr);
    // The first child is the line break and indent before A, not A itself, so code that walks
    // children by hand has to expect text nodes.
    EXPECT_EQ(root->children->type, XML_TEXT_NODE);
}

TEST_F(XMLTest, GetNodeSearchesDepthFirstBelowTheNode)
{
    xmlNodePtr root = load("<Item><A><B><Item n='nested'/></B></A><Item n='second'/><Other/></Item>", "Item");
    ASSERT_NE(root, nullptr);
    // The start node is an Item too but is not returned. The Item nested in A and B comes back
    // before the direct child named second, which a level-by-level search would have found first.
    xmlNodePtr found = XML::getNode(root, "Item");
    ASSERT_NE(found, nullptr);
    std::string n;
    ASSERT_TRUE(XML::getAttributeText(found, "n", n));
    EXPECT_EQ(n, "nested");
    EXPECT_NE(XML::getNode(root, "Other"), nullptr);
    EXPECT_EQ(XML::getNode(root, "Missing"), nullptr);
    // Other follows A in the document, so a search that ran on past the end of B would find it.
    EXPECT_EQ(XML::getNode(XML::getNode(root, "B"), "Other"), nullptr) << "search must stay below the node";
    // A null start gives null, which lets lookups be chained without a check at each step.
    EXPECT_EQ(XML::getNode(nullptr, "Item"), nullptr);
}

TEST_F(XMLTest, ParseBoolAcceptsOnlyTheSixSpellings)
{
    // Spelling must match exactly. Mixed case such as tRUE, padding around yes, and other common
    // forms such as 1 or on read as false and are not reported as errors.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"true", true},  {"True", true}, {"TRUE", true},  {"yes", true},    {"Yes", true},
        {"YES", true},   {"1", false},   {"on", false},   {"false", false}, {"tRUE", false},
        {" yes", false}, {"", false},    {"yes ", false},
    };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE(text);
        xmlNodePtr root = load("<R flag=\"" + text + "\"/>", "R");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(XML::parseBool(root, "flag"), expected);
    }
    // A missing attribute reads as false too. The root can be reached as the document's first
    // child because nothing stands before it in the text.
    ASSERT_NE(load("<R/>", "R"), nullptr);
    EXPECT_FALSE(XML::parseBool(mDoc->children, "flag"));
}

TEST_F(XMLTest, ParseAspectRatio)
{
    // With a colon the first number is divided by the second, so 16:9 gives about 1.78. A missing
    // second number leaves the first, 4: giving 4, while :2 gives 1 and not 0.5. A zero divisor
    // gives 0, never infinity.
    const std::vector<std::pair<std::string, float>> cases = {
        {"16:9", 16.0f / 9.0f}, {"4:", 4.0f},  {"4:3", 4.0f / 3.0f}, {":2", 1.0f},
        {"1.5", 1.5f},          {"abc", 0.0f}, {"", 0.0f},           {"16:0", 0.0f},
    };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE(text);
        xmlNodePtr root = load("<R ratio=\"" + text + "\"/>", "R");
        ASSERT_NE(root, nullptr);
        const float value = XML::parseAspectRatio(root, "ratio");
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_FLOAT_EQ(value, expected);
    }
}

TEST_F(XMLTest, ParsePropertyListLaterPropertyWinsAndKeepsOtherKeys)
{
    // Several of these elements must leave no entry: Other has the wrong element name, NoValue has
    // no value, one Property has no name, and Nested is not a direct child of the object.
    xmlNodePtr root = load("<Object>\n"
                           "  <Property name='Speed' value='1'/>\n"
                           "  <Other name='Ignored' value='x'/>\n"
                           "  <Property name='Speed' value='2.5'/>\n"
                           "  <Property name='NoValue'/>\n"
                           "  <Property value='no name'/>\n"
                           "  <Group><Property name='Nested' value='no'/></Group>\n"
                           "  <Property name='Pos' value='160 240'/>\n"
                           "</Object>",
                           "Object");
    ASSERT_NE(root, nullptr);
    PropertyList list;
    // Set before parsing to show that the list is merged and not replaced. Speed goes from 9 to 1
    // to 2.5 as its elements are met, while Kept is not in the XML and survives.
    list.setValueForKey("Speed", Property(9));
    list.setValueForKey("Kept", Property("k"));
    XML::parsePropertyList(root, list);

    EXPECT_EQ(list.size(), 3u);
    ASSERT_NE(list.getValueForKey("Speed"), nullptr);
    // Speed started as a number, but parsed values are stored as text and converted when asked
    // for: the text 160 240 gives a vector whose y is 240.
    EXPECT_EQ(list["Speed"].getType(), Property::TYPE_STRING);
    EXPECT_EQ(list["Speed"].asString(), "2.5");
    EXPECT_FLOAT_EQ(list["Speed"].asFloat(), 2.5f);
    EXPECT_EQ(list["Kept"].asString(), "k");
    EXPECT_EQ(list["Pos"].asVector2().y, 240.0f);
    EXPECT_FALSE(list.keyExists("Ignored"));
    EXPECT_FALSE(list.keyExists("NoValue"));
    EXPECT_FALSE(list.keyExists("Nested"));
}

TEST_F(XMLTest, WrittenPropertyListReadsBackAsStrings)
{
    // Besides the simple kinds, the list has a very small float and a text with quotes, angle
    // brackets and an ampersand, which must be escaped to survive inside an attribute.
    PropertyList written;
    written.setValueForKey("Count", Property(42));
    written.setValueForKey("Scale", Property(0.5f));
    written.setValueForKey("Tiny", Property(1e-7f));
    written.setValueForKey("Where", Property(Kestovar::Vector2(160.0f, 240.0f)));
    written.setValueForKey("Tint", Property(Kestovar::Color(10, 20, 30, 255)));
    written.setValueForKey("Text", Property("a \"quoted\" <text> & more"));

    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("Level"));
    xmlDocSetRootElement(doc, root);
    xmlNodePtr element = XML::newPropertyList(root, written, "Properties");
    ASSERT_NE(element, nullptr);

    // Through the serialised form, as a saved file would go.
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &bytes, &size);
    // The original tree is gone before anything is read back, so the result can come only from the
    // serialised bytes.
    xmlFreeDoc(doc);
    xmlNodePtr loaded = load(std::string(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(size)), "Level");
    // libxml allocated this buffer, so xmlFree releases it; load() was given its own copy in a
    // std::string.
    xmlFree(bytes);
    ASSERT_NE(loaded, nullptr);

    PropertyList read;
    XML::parsePropertyList(XML::getNode(loaded, "Properties"), read);
    // This has to stop the test on failure: the loop below steps both iterators together, and w
    // would run past its end if more came back than was written.
    ASSERT_EQ(read.size(), written.size());
    auto w = written.begin();
    for (auto r = read.begin(); r != read.end(); ++r, ++w)
    {
        SCOPED_TRACE(w->first);
        EXPECT_EQ(r->first, w->first);
        // The type is lost on the way: the number 42 comes back as the string 42, so the text
        // forms are compared.
        EXPECT_EQ(r->second.getType(), Property::TYPE_STRING);
        EXPECT_EQ(r->second.asString(), w->second.asString());
    }
}

TEST_F(XMLTest, IteratorsSkipTextAndFollowNames)
{
    const std::string text = "<Root>\n  <A x='1' y='2'/>\n  <B/>\n  <A x='3'/>\n</Root>";
    XMLDocument document(text.data(), text.size(), "Root");
    ASSERT_TRUE(document.isLoaded());

    std::vector<std::string> names;
    // Root has seven child nodes, four of them whitespace text, so three names show that the
    // iterator stops only at elements.
    for (XMLDocument::Iterator it = document.getRootIterator().getChildIterator(); !it.isAtEnd(); ++it)
        names.push_back(it.getNodeName());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "A"}));

    std::vector<std::string> xs;
    for (auto it = document.getRootIterator().getChildNamedIterator("A"); !it.isAtEnd(); it++)
    {
        Property x;
        ASSERT_TRUE(it.getAttribute("x", x));
        xs.push_back(x.asString());
    }
    EXPECT_EQ(xs, (std::vector<std::string>{"1", "3"}));

    XMLDocument::Iterator first = document.getRootIterator().getChildIterator();
    // A failed lookup must leave the output value alone, so a caller can set a default first.
    Property untouched("before");
    EXPECT_FALSE(first.getAttribute("missing", untouched));
    EXPECT_EQ(untouched.asString(), "before");

    std::vector<std::string> attributes;
    for (XMLDocument::AttributeIterator a(first.getNode()); !a.isAtEnd(); ++a)
        attributes.push_back(a.getName() + "=" + a.getValue().asString());
    EXPECT_EQ(attributes, (std::vector<std::string>{"x=1", "y=2"}));

    // Postfix stepping at the end stays at the end.
    XMLDocument::Iterator last = document.getIteratorTo("B");
    // From B the first step reaches the second A and the next one the end.
    ++last;
    ++last;
    EXPECT_TRUE(last.isAtEnd());
    last++;
    EXPECT_TRUE(last.isAtEnd());

    EXPECT_TRUE(document.getIteratorTo("Missing").isAtEnd());
    EXPECT_TRUE(document.getRootIterator().getChildNamedIterator("Missing").isAtEnd());
}

// GoogleTest runs suites whose names end in DeathTest ahead of the others. Root has no children,
// so its child iterator is at the end from the start and asking for a name there must abort; a
// document that failed to load must abort when asked for its root iterator. The second macro
// argument is matched against the error output, so each message has to contain that field name.
TEST(XMLDeathTest, IteratorMisuseIsAnInvariantFailure)
{
    const std::string text = "<Root/>";
    XMLDocument document(text.data(), text.size(), "Root");
    XMLDocument::Iterator end = document.getRootIterator().getChildIterator();
    EXPECT_DEATH(end.getNodeName(), "mCurrentNode");
    XMLDocument broken("<", 1, "Root");
    EXPECT_DEATH(broken.getRootIterator(), "mXMLDocument");
}

} // namespace
