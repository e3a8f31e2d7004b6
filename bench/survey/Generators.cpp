#include "bench/survey/Generators.h"

namespace bench {

std::vector<SurveyGenerator>& surveyGenerators()
{
    static std::vector<SurveyGenerator> all;
    return all;
}

} // namespace bench
