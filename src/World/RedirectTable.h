#pragma once

#include <cstddef>
#include <string>

namespace Ondrel
{

// The file-redirect table "/Data/RedirectData.xml": root "RedirectData", one
// "RedirectEntry" (attribute "id") per group of redirects, each holding
// "OrigFile" and "RedirectFile" elements with a "name" attribute in document
// order. An OrigFile names the file to replace; the RedirectFile after it
// names its replacement and registers the pair with the file manager, so
// from then on every read of the first reads the second. One entry may hold
// several pairs; a RedirectFile with no OrigFile before it registers an
// empty source. Other elements are skipped.
namespace RedirectTable
{

constexpr const char* PATH = "/Data/RedirectData.xml";

// Registers the pairs of a table held in memory; the number registered.
// Bytes that are not a redirect table register nothing (logged).
int load(const char* buffer, std::size_t length, const std::string& path);

} // namespace RedirectTable

} // namespace Ondrel
