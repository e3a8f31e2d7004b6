#pragma once

#include "low/Bottom.h"
#include <QString>
