#pragma once
#include "score.h"
#include "xm_writer.h"

// Synthesises the recipe's sample, normalises and quantises it, and fills in
// the pitch (relative note and finetune), envelope and auto-vibrato.
// Prints the reason and returns false when the recipe cannot be built.
bool build_instrument(const InstrumentRecipe& recipe, ComposedInstrument& out);
