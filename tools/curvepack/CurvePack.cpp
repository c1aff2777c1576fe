// Packs curve XML files into a binary curve collection.
//
//   curvepack [--v1 | --flags N] --out FILE NAME=CURVE.xml ...
//
// Each curve is stored under NAME. Without --v1 the second version is
// written with the given flags (0 full keys; 1/2 8/16-bit keys; 4 values only,
// 5/6 values only in 8/16 bits).
#include "Math/Curve.h"
#include "Math/CurveCollectionFile.h"
#include "Utilities/Logger.h"

#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace Kestovar;

namespace
{

// Returns the exit code for a wrong command line, 2, which sets it apart from the 1 used when
// reading or writing fails.
int usage()
{
    std::cerr << "usage: curvepack [--v1 | --flags N] --out FILE NAME=CURVE.xml ...\n";
    return 2;
}

} // namespace

// Curves are loaded while the arguments are read, so a bad curve file ends the run before any
// output is touched. Options and curves may come in any order, and the curves keep the order of
// the command line.
int main(int argc, char** argv)
{
    Logger::mMinimalSeverityToLog = Logger::Warn;
    bool v1 = false;
    unsigned long flags = 0;
    std::string out;
    std::vector<CurveCollectionFile::NamedCurve> curves;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--v1")
        {
            v1 = true;
        }
        else if (arg == "--flags" && i + 1 < argc)
        {
            // Base 0 also accepts hexadecimal such as 0x2; text that is not a number gives 0. The
            // flags have no effect together with --v1.
            flags = std::strtoul(argv[++i], nullptr, 0);
        }
        else if (arg == "--out" && i + 1 < argc)
        {
            out = argv[++i];
        }
        else if (arg.find('=') != std::string::npos && arg.rfind("--", 0) != 0)
        {
            // The first '=' separates the two parts, so "a=b=c.xml" stores the file "b=c.xml"
            // under the name "a".
            const std::string name = arg.substr(0, arg.find('='));
            const std::string file = arg.substr(arg.find('=') + 1);
            xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, 0);
            Curve* curve = Curve::loadFromXml(doc ? xmlDocGetRootElement(doc) : nullptr);
            if (doc)
            {
                // Freed before the curve is checked, so the early return below does not leak the
                // document.
                xmlFreeDoc(doc);
            }
            if (curve == nullptr)
            {
                std::cerr << "curvepack: " << file << " holds no curve\n";
                return 1;
            }
            curves.push_back({name, SharedPtr<Curve>(curve)});
        }
        else
        {
            // An option that lacks its value also ends up here, for example --out as the last
            // argument.
            return usage();
        }
    }
    if (out.empty() || curves.empty())
    {
        return usage();
    }
    std::vector<uint8_t> bytes;
    const bool ok = v1 ? CurveCollectionFile::writeV1(curves, bytes)
                       : CurveCollectionFile::writeV2(curves, static_cast<uint32_t>(flags), bytes);
    if (!ok)
    {
        std::cerr << "curvepack: these curves cannot be written with these options\n";
        return 1;
    }
    // The bytes go to a temporary file beside the target, so an earlier output stays intact if
    // writing fails. The inner block closes the stream before the rename, which needs the finished
    // file.
    const std::string temp = out + ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file)
        {
            std::cerr << "curvepack: cannot write " << out << "\n";
            return 1;
        }
    }
    if (std::rename(temp.c_str(), out.c_str()) != 0)
    {
        std::cerr << "curvepack: cannot write " << out << "\n";
        return 1;
    }
    std::cout << out << ": " << curves.size() << " curves, " << bytes.size() << " bytes\n";
    return 0;
}
