// The second reading of a login code. A unified social credit code has digits and upper-case
// letters only, but a member may type it in lower case, or in an input method's full-width mode
// (Ｕ＋ＦＦ１０ and on). The login first looks up the code as typed, so a package whose member digest
// was made from some other spelling still opens with that spelling; only when no member matches is
// the code read again in its usual form.
#pragma once

#include <QString>

namespace logincode {

// The code with blanks (full-width ones too) trimmed at both ends, full-width digits and letters made
// half-width and the letters a to z made upper case. Other characters stay as they are.
QString Normalised(const QString &typed);

} // namespace logincode
