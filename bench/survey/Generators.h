#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Big files of other instruments' kinds for the readers' benchmark: each kind's generator writes a
// file of about `observations` observations (with their stations) in that kind, as cp1254 bytes.
namespace bench {

struct SurveyGenerator
{
    const char* kind; // the input kind's id
    const char* fileName; // the name the file is written under: "big.sdr"
    std::string (*make)(std::size_t observations);
};

std::vector<SurveyGenerator>& surveyGenerators();

struct SurveyGeneratorEntry
{
    explicit SurveyGeneratorEntry(SurveyGenerator g) { surveyGenerators().push_back(g); }
};

} // namespace bench

// In a generator's own source file: M47_SURVEY_GENERATOR(Sdr, "SDR", "big.sdr", makeBigSdr);
#define M47_SURVEY_GENERATOR(tag, kind, fileName, make)                                                                \
    static const ::bench::SurveyGeneratorEntry surveyGenerator##tag({kind, fileName, make})
