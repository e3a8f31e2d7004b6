#pragma once

#include "Loose.h"
#include "high/Top.h"
#include <QString>
