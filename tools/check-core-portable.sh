#!/bin/sh
# Fails when a portable core file (src/<subsystem>/*.{h,cpp}, not win32/) includes Win32 headers.
src="$1"
bad=$(find "$src" -path '*/win32' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print \
      | grep -v -e '/src/setup/' -e '/src/uninstall/' -e '/src/ui/' \
      | xargs grep -l -i -E '#[[:space:]]*include[[:space:]]*[<"](windows|winuser|winbase|commctrl|shellapi|shlobj|winsock2?|commdlg)\.h' 2>/dev/null)
if [ -n "$bad" ]; then
    echo "Win32 headers in the portable core:"; echo "$bad"; exit 1
fi
echo "portable core is free of Win32 headers"
