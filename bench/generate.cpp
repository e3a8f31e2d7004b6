/*
 * Writes made-up survey files of a chosen size as input for the benchmarks. Each writer formats
 * one record at a time into a stack buffer and passes it to a shared output class, which adds the
 * line end and collects the text into large writes. The last part reaches the file when that
 * object is destroyed, so a file is complete only once its writer has returned. The random engines
 * have fixed seeds, so the same build repeats the same files; several draws within one call have
 * no fixed order, so another compiler may arrange the values differently.
 */
#include "bench/generate.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace bench {
namespace {

// Writes lines through one buffer; the generator is not what we measure, but it should not take
// minutes either.
class Out
{
public:
    // Binary mode keeps the "\r\n" of each line as it is; text mode on Windows would add a second
    // "\r".
    explicit Out(const std::filesystem::path& path)
        : m_file(path, std::ios::binary)
    {
    }
    // Runs before the members are destroyed, so the file is still open for the rest of the buffer.
    ~Out() { flush(); }
    void line(const char* text, int length)
    {
        // `length` is what snprintf returned, which is the length it wanted, not what it stored. A
        // record must therefore fit its 256-character buffer, or this would read past the end.
        m_buffer.append(text, static_cast<std::size_t>(length));
        m_buffer += "\r\n";
        if (m_buffer.size() > (1u << 20))
            flush();
    }

private:
    void flush()
    {
        m_file.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        m_buffer.clear();
    }
    std::ofstream m_file;
    std::string m_buffer;
};

} // namespace

void writeM47(const std::filesystem::path& path, std::size_t records)
{
    Out out(path);
    std::mt19937 rng(47);
    // Both ends of the distribution are included, hence the - 1: values run from 0 to 2591999.
    std::uniform_int_distribution<int> angle(0, 400 * 6480 - 1);
    std::uniform_int_distribution<int> zenith(80 * 6480, 120 * 6480);
    std::uniform_int_distribution<int> mm(0, 999999);
    char line[256];
    for (std::size_t i = 0; i < records; ++i) {
        int n;
        // Records 0, 50, 100 and so on are "A" lines, each followed by up to 49 "C" lines; 100,000
        // records hold 2,000 "A" lines.
        if (i % 50 == 0)
            n = std::snprintf(line, sizeof line, "A,S%zu,%d.%03d,%d.%03d,%d.%03d,1.%03d", i, 4512000 + mm(rng) % 1000,
                              mm(rng) % 1000, 512000 + mm(rng) % 1000, mm(rng) % 1000, 100 + mm(rng) % 50,
                              mm(rng) % 1000, mm(rng) % 1000);
        else
            n = std::snprintf(line, sizeof line,
                              "C,P%zu,%d,%d,0,%d.%04d,0,1.%03d,%d.%03d,%d.%03d,%d.%03d,0,0,0,0,0,0,0,KOD%d", i,
                              angle(rng), zenith(rng), mm(rng) % 500, mm(rng) % 10000, mm(rng) % 1000,
                              4512000 + mm(rng) % 1000, mm(rng) % 1000, 512000 + mm(rng) % 1000, mm(rng) % 1000,
                              100 + mm(rng) % 50, mm(rng) % 1000, mm(rng) % 20);
        out.line(line, n);
    }
}

void writeGsi16(const std::filesystem::path& path, std::size_t points)
{
    Out out(path);
    std::mt19937 rng(16);
    std::uniform_int_distribution<long long> coord(100000000LL, 999999999LL);
    std::uniform_int_distribution<long long> height(-50000LL, 2000000LL);
    char line[256];
    for (std::size_t i = 0; i < points; ++i) {
        // Drawn ahead of the call because both the sign and the digits need it.
        const long long z = height(rng);
        // The short number after "*11" has four digits and wraps, while the 16-digit field keeps
        // the whole number: point 12345 gives 2345 and 0000000000012345. The height's sign is
        // written apart from its digits, so -1234 becomes "-" and 0000000000001234; formatted
        // directly, the minus would take one of the 16 places.
        const int n
            = std::snprintf(line, sizeof line, "*11%04zu+%016zu 81..00+%016lld 82..00+%016lld 83..00%c%016lld",
                            (i + 1) % 10000, i + 1, coord(rng) / 2, coord(rng) * 5, z < 0 ? '-' : '+', z < 0 ? -z : z);
        out.line(line, n);
    }
}

void writeNcn(const std::filesystem::path& path, std::size_t points)
{
    Out out(path);
    std::mt19937 rng(0);
    std::uniform_int_distribution<int> mm(0, 999999);
    char line[256];
    for (std::size_t i = 0; i < points; ++i) {
        // The 512000 value comes before the 4512000 one here, the reverse of the order in
        // writeM47. Whole part and decimals are drawn separately: 345 and 678 give 512345.678.
        const int n = std::snprintf(line, sizeof line, "N%zu %d.%03d %d.%03d %d.%03d 0 \"KOD%d\"", i,
                                    512000 + mm(rng) % 1000, mm(rng) % 1000, 4512000 + mm(rng) % 1000, mm(rng) % 1000,
                                    100 + mm(rng) % 50, mm(rng) % 1000, mm(rng) % 20);
        out.line(line, n);
    }
}

} // namespace bench
