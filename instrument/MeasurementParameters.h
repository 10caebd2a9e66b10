#pragma once

// The measurement choices are a value of the trace document, shared with the workers here.
#include "document/MeasurementParameters.h"
