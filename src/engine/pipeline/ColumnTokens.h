#pragma once
// The column tokens of a template level ("%MATTER.CLIENT_ID.CLIENT_NAME%") replaced, from the left,
// by the document's values; the folder names and e-mail pieces follow each token.
#include "engine/pipeline/StageEnd.h"

namespace amb {

struct SharedState;
struct DocumentRun;

StageEnd ResolveColumnTokens(SharedState& state, DocumentRun& doc, int level);

}  // namespace amb
