#pragma once

// What the shipped-content checks of both games read their content with: the
// elements and attributes of XML files, the files of a folder by extension,
// a file's content path, and one column of a database's rows.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace Kestovar::Testing::ContentScan
{

inline std::string attribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    if (value == nullptr)
        return std::string();
    std::string text = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
}

// Calls `visit` with every element of the XML file; false when it does not
// read.
inline bool forEachElement(const std::filesystem::path& file, const std::function<void(xmlNodePtr)>& visit)
{
    xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr)
        return false;
    std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr node) {
        for (; node != nullptr; node = node->next)
        {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            visit(node);
            walk(node->children);
        }
    };
    walk(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return true;
}

// The regular files below the folder with one of the extensions, sorted.
inline std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder,
                                                  const std::set<std::string>& extensions)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && extensions.count(entry.path().extension().string()) != 0)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The file's content path: "/" and its path below the content folder.
inline std::string contentPathOf(const std::filesystem::path& content, const std::filesystem::path& file)
{
    return "/" + std::filesystem::relative(file, content).generic_string();
}

// Every match of `literal` (its first group: a content path in quotes) in the
// source files, outside "//" comments and not ending in "/" (a folder), with
// where it stands ("file:line", the file relative to `root`).
inline void forEachCodePath(const std::vector<std::filesystem::path>& files, const std::regex& literal,
                            const std::filesystem::path& root,
                            const std::function<void(const std::string& path, const std::string& where)>& visit)
{
    for (const std::filesystem::path& file : files)
    {
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
        {
            const size_t comment = line.find("//");
            for (auto it = std::sregex_iterator(line.begin(), line.end(), literal); it != std::sregex_iterator(); ++it)
            {
                if (comment != std::string::npos && comment < static_cast<size_t>(it->position(0)))
                    continue;
                const std::string path = (*it)[1].str();
                if (!path.empty() && path.back() != '/')
                    visit(path, std::filesystem::relative(file, root).string() + ":" + std::to_string(number));
            }
        }
    }
}

// One column of every row a query gives, without empty values; false in
// `ok` when the query does not run.
inline std::vector<std::string> column(sqlite3* db, const std::string& select, bool* ok = nullptr)
{
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    const bool prepared = sqlite3_prepare_v2(db, select.c_str(), -1, &statement, nullptr) == SQLITE_OK;
    if (ok != nullptr)
        *ok = prepared;
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW)
    {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        if (text != nullptr && *text != '\0')
            values.emplace_back(reinterpret_cast<const char*>(text));
    }
    sqlite3_finalize(statement);
    return values;
}

} // namespace Kestovar::Testing::ContentScan
