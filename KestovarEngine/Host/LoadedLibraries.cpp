/*
 * Walks the loaded libraries and reopens them by name with RTLD_NODELETE, which pins them.
 */
#include "LoadedLibraries.h"

#include <dlfcn.h>
#include <link.h>

namespace Kestovar::Host
{

void keepLoadedLibraries()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program's entry has an empty name; RTLD_NOLOAD maps nothing new.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Nonzero would end the walk early.
            return 0;
        },
        nullptr);
}

} // namespace Kestovar::Host
