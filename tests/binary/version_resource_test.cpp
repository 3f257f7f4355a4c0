// The version resource in queldora.dll, read back the way Explorer's Properties read it.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <vector>

#include "queldora/contact.h"
#include "tests/support/test_modules.h"

namespace {

class VersionResource : public testing::Test {
protected:
    void SetUp() override {
        const std::string path = module_path(QUELDORA_PLUGIN_FILE);
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        ASSERT_NE(size, 0u) << "no version resource";
        info_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info_.data()));
    }

    std::string string_value(const char* name) {
        void* value = nullptr;
        UINT length = 0;
        const std::string query = std::string("\\StringFileInfo\\040904E4\\") + name;
        if (!VerQueryValueA(info_.data(), query.c_str(), &value, &length) || length == 0)
            return "(none)";
        return std::string(static_cast<const char*>(value));
    }

    std::vector<char> info_;
};

TEST_F(VersionResource, NamesTheProductAndItsVersion) {
    const struct {
        const char* name;
        std::string value;
    } expected[] = {
        {"ProductName", "QUELDORA"},
        {"FileDescription", "QUELDORA 1.0 plugin for QV v2.03"},
        {"FileVersion", "1.0.0.0"},
        {"ProductVersion", "1.0.0.0"},
        {"OriginalFilename", "queldora.dll"},
        {"InternalName", "queldora"},
        {"CompanyName", QUELDORA_CONTACT_TEXT},
        {"Comments", "Contact: " QUELDORA_CONTACT_TEXT},
    };
    for (const auto& e : expected) EXPECT_EQ(string_value(e.name), e.value) << e.name;
}

TEST_F(VersionResource, FixedInfoSaysDllVersion1000) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info_.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

}  // namespace
