#include "common/win32/short_path.h"

#include <windows.h>

#include <new>
#include <vector>

#include "pgp/error_codes.h"
#include "pgp/win32/error_reporter.h"

namespace {
const size_t kPathCapacity = 519;
}

void ToShortPath(std::string& path) {
    // A longer path would have to be cut, and a cut path names another file: keep it as it is.
    if (path.empty() || path.size() > kPathCapacity) return;
    try {
        std::vector<char> shortForm(kPathCapacity + 1, '\0');
        DWORD n = ::GetShortPathNameA(path.c_str(), shortForm.data(), static_cast<DWORD>(kPathCapacity));
        if (n == 0 || n >= kPathCapacity) return;
        ::CharLowerBuffA(shortForm.data(), n);
        path.assign(shortForm.data(), n);
    } catch (const std::bad_alloc&) {
        CErrorReporter reporter;
        reporter.ReportError(ERR_MEMORY);
    }
}
