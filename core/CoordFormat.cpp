#include "core/CoordFormat.h"

namespace core {

namespace {

constexpr bool codeLast(std::span<const CoordField> order)
{
    return !order.empty() && order.back() == CoordField::Code;
}
static_assert(codeLast(kCoordLayouts[NCN].order()) && codeLast(kCoordLayouts[XYZ].order())
                  && codeLast(kCoordLayouts[NKT].order()),
              "the writer ends a coordinate line with its code");
static_assert(kAngleLayouts[0].fields.back() == AngleField::Code && kAngleLayouts[1].fields.back() == AngleField::Code,
              "the writer ends an angle line with its quoted code");

// Where each field's text stands in the texts of a line, in the order of the fields' enums; Zero has
// no text of its own.
constexpr std::array<std::string_view CoordTexts::*, 6> kCoordSlots
    = {&CoordTexts::name, &CoordTexts::y, &CoordTexts::x, &CoordTexts::z, nullptr, &CoordTexts::code};
constexpr std::array<std::string_view AngleTexts::*, 8> kAngleSlots
    = {&AngleTexts::name,  &AngleTexts::horizontal, &AngleTexts::vertical, &AngleTexts::slope,
       &AngleTexts::level, &AngleTexts::rise,       &AngleTexts::target,   &AngleTexts::code};

template <CoordField Field>
std::string_view textOf(const CoordTexts& texts) noexcept
{
    if constexpr (Field == CoordField::Zero)
        return "0";
    else
        return texts.*kCoordSlots[static_cast<std::size_t>(Field)];
}

char* putQuoted(char* out, std::string_view text)
{
    *out++ = '"';
    out = putText(out, text);
    *out++ = '"';
    return out;
}

// Each field but the last (the code) followed by a space.
template <int Layout>
char* writeCoordLineIn(char* out, const CoordTexts& texts, bool quoteCode)
{
    constexpr const CoordLayoutRow& row = kCoordLayouts[Layout];
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        ((out = putText(out, textOf<row.fields[I]>(texts)), *out++ = ' '), ...);
    }
    (std::make_index_sequence<row.fieldCount - 1>{});
    return quoteCode || row.quotesCode ? putQuoted(out, texts.code) : putText(out, texts.code);
}

template <int Order>
char* writeAngleLineIn(char* out, const AngleTexts& texts)
{
    constexpr const AngleLayoutRow& row = kAngleLayouts[Order];
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        ((out = putText(out, texts.*kAngleSlots[static_cast<std::size_t>(row.fields[I])]), *out++ = ' '), ...);
    }
    (std::make_index_sequence<row.fields.size() - 1>{});
    return putQuoted(out, texts.code);
}

template <int Order>
std::size_t angleLineRoomIn(const AngleTexts& texts) noexcept
{
    constexpr const AngleLayoutRow& row = kAngleLayouts[Order];
    return [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        constexpr std::size_t kSpacesAndQuotes = row.fields.size() + 1;
        return (kSpacesAndQuotes + ... + (texts.*kAngleSlots[static_cast<std::size_t>(row.fields[I])]).size());
    }
    (std::make_index_sequence<row.fields.size()>{});
}

} // namespace

std::string_view coordWord(int layout) noexcept
{
    static constexpr std::array<std::string_view, 3> kWords = {"NCN", "XYZ", "NKT"};
    return layout >= 0 && layout <= 2 ? kWords[static_cast<std::size_t>(layout)] : std::string_view{};
}

bool startsWithCountLine(std::string_view sourceType) noexcept
{
    for (int layout = NCN; layout <= NKT; ++layout)
        if (sourceType == coordWord(layout))
            return coordLayout(layout).countLine;
    return false;
}

std::size_t coordLineRoom(const CoordTexts& texts) noexcept
{
    // Five spaces, the "0" of NCN and two quotes at most.
    return texts.name.size() + texts.y.size() + texts.x.size() + texts.z.size() + texts.code.size() + 8;
}

char* writeCoordLine(char* out, const CoordTexts& texts, int layout, bool quoteCode)
{
    return withCoordLayout(layout,
                           [&](auto at) { return writeCoordLineIn<decltype(at)::value>(out, texts, quoteCode); });
}

CoordTexts cutCoordLine(std::string_view line, int layout, bool withCode)
{
    CoordTexts texts;
    const auto keep = [&texts](auto field, std::string_view text) {
        constexpr auto slot = kCoordSlots[static_cast<std::size_t>(decltype(field)::value)];
        if constexpr (slot != nullptr)
            texts.*slot = text;
    };
    withCoordLayout(layout, [&](auto at) {
        if (withCode)
            forEachCoordField<decltype(at)::value, true>(line, keep);
        else
            forEachCoordField<decltype(at)::value, false>(line, keep);
    });
    return texts;
}

std::string_view coordFieldText(std::string_view line, int layout, CoordField field)
{
    if (field == CoordField::Zero)
        return "0";
    return cutCoordLine(line, layout).*kCoordSlots[static_cast<std::size_t>(field)];
}

std::string countLine(std::size_t points)
{
    std::string line = " ";
    line += std::to_string(points);
    return line;
}

std::size_t angleLineRoom(const AngleTexts& texts, int order) noexcept
{
    return order == 1 ? angleLineRoomIn<1>(texts) : angleLineRoomIn<0>(texts);
}

char* writeAngleLine(char* out, const AngleTexts& texts, int order)
{
    return order == 1 ? writeAngleLineIn<1>(out, texts) : writeAngleLineIn<0>(out, texts);
}

} // namespace core
