#include "core/Workspace.h"

#include "core/JobFormat.h"

namespace core {

std::string_view angleWord(int order) noexcept
{
    return order == 0 ? "YDE" : order == 1 ? "YMK" : std::string_view{};
}

void rebuildJobHeaders(Workspace& ws, std::string_view jobName, const JobTime& time)
{
    const auto records = static_cast<long long>(ws.AngleList.size()) - 2;
    const std::string dat = jobHeader(jobName, records, time, HeaderForm::Dat);
    const std::string inx = jobHeader(jobName, records, time, HeaderForm::Inx);
    if (!ws.AngleList.empty())
        ws.AngleList.replace(0, dat);
    if (!ws.IndexList.empty())
        ws.IndexList.replace(0, inx);
}

} // namespace core
