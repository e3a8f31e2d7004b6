#include "base/Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

namespace {

// The system's reasons as the user reads them: Turkish where the case is known, the system's own
// text otherwise.
struct ReasonCase
{
    const char* name;
    std::errc code;
    std::string text; // empty: the system's own text
};

class Reasons : public testing::TestWithParam<ReasonCase>
{
};

TEST_P(Reasons, AreTurkishWhereKnown)
{
    const ReasonCase& c = GetParam();
    const std::error_code code = std::make_error_code(c.code);
    EXPECT_EQ(core::reasonText(code), c.text.empty() ? code.message() : c.text);
    EXPECT_EQ(core::reasonText(code.value()), core::reasonText(code));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Reasons, testing::Values(
    ReasonCase{"disk_full",        std::errc::no_space_on_device, "Diskte yer kalmadı"},
    ReasonCase{"no_permission",    std::errc::permission_denied,  "Erişim izni yok"},
    ReasonCase{"read_only_disk",   std::errc::read_only_file_system, "Disk salt okunur"},
    ReasonCase{"out_of_memory",    std::errc::not_enough_memory,  "Bellek yetmedi"},
    ReasonCase{"input_output",     std::errc::io_error,
               "Diskten okunamadı ya da diske yazılamadı (giriş/çıkış hatası)"},
    ReasonCase{"unknown_to_us",    std::errc::argument_out_of_domain, ""}),
    [](const testing::TestParamInfo<ReasonCase>& row) { return std::string(row.param.name); });
// clang-format on

} // namespace
