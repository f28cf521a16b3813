// UTF-8 <-> UTF-16 for the Windows sources of the platform layer: the program keeps
// texts and paths in UTF-8 and hands Windows the wide forms of its W functions.
// Invalid sequences become U+FFFD instead of failing.
#pragma once

#ifdef _WIN32

#include <string>
#include <string_view>

#include "platform/WindowsApi.h"

namespace platform {

inline std::wstring Utf16(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

inline std::string Utf8(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// The system's text for an error code (GetLastError), in UTF-8, without the line end.
inline std::string TextChyby(DWORD kod) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, kod, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string s = n > 0 ? Utf8(std::wstring_view(text, n)) : std::string();
    if (text != nullptr) LocalFree(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s.empty() ? "chyba " + std::to_string(kod) : s;
}

// Puts the file `z` in place of `na`, replacing it, on the disk when it returns
// (MoveFileExW with REPLACE_EXISTING and WRITE_THROUGH). Windows refuses to replace a
// file while another process has it open, even one that shares deletion and only
// reads it for a moment: such a refusal is tried again for up to a second. FALSE with
// GetLastError as MoveFileExW leaves it.
inline BOOL NahradSoubor(const wchar_t* z, const wchar_t* na) {
    for (int pokus = 0;; ++pokus) {
        if (MoveFileExW(z, na, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return TRUE;
        const DWORD e = GetLastError();
        if ((e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION) || pokus >= 50) return FALSE;
        Sleep(20);
        SetLastError(e);
    }
}

}  // namespace platform

#endif
