// What Windows itself reads from the built module: its version block, which Explorer shows
// and some hosts list. Built for Windows only.
#include "host/HostFixture.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vector>

namespace
{
juce::String versionString (const std::vector<char>& block, const char* name)
{
    void* value = nullptr;
    UINT length = 0;
    const auto key = juce::String ("\\StringFileInfo\\040904E4\\") + name;
    if (! ::VerQueryValueW (block.data(), key.toWideCharPointer(), &value, &length) || length == 0)
        return {};
    return juce::String (static_cast<const wchar_t*> (value));
}
} // namespace

TEST (WindowsModule, CarriesTheProductsVersionBlock)
{
    const auto path = builtBundle().getFullPathName();
    DWORD ignored = 0;
    const auto size = ::GetFileVersionInfoSizeW (path.toWideCharPointer(), &ignored);
    ASSERT_GT (size, 0u) << path;

    std::vector<char> block (size);
    ASSERT_TRUE (::GetFileVersionInfoW (path.toWideCharPointer(), 0, size, block.data()));

    void* fixed = nullptr;
    UINT fixedLength = 0;
    ASSERT_TRUE (::VerQueryValueW (block.data(), L"\\", &fixed, &fixedLength));
    const auto& info = *static_cast<const VS_FIXEDFILEINFO*> (fixed);
    EXPECT_EQ (info.dwFileVersionMS, (DWORD) ((0 << 16) | 6));
    EXPECT_EQ (info.dwFileVersionLS, (DWORD) ((2 << 16) | 0));

    EXPECT_EQ (versionString (block, "CompanyName"), "Tarvex Vell Music");
    EXPECT_EQ (versionString (block, "ProductName"), "QZ Thudwell");
    EXPECT_EQ (versionString (block, "FileDescription"), "QZ Thudwell");
    EXPECT_EQ (versionString (block, "FileVersion"), "0.6.2");
}
