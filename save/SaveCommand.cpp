#include "SaveCommand.h"

namespace m47 {

void KaydetClick(SaveContext& context)
{
    (void)context;
}

} // namespace m47
