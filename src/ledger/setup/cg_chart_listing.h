// The chart of accounts listing: the accounts of ranges chosen on the range screen, one framed
// table per range, title accounts indented by the titles that contain them, missing titles shown
// as titles to create, and under each account its counterpart, balance alert, due-date rule and
// discount settings.
#pragma once

#include <string>
#include <vector>

namespace ky {

class CgData;

// The menu program "EDITION DU PLAN COMPTABLE": the range screen, then the report.
void EdtPc(CgData& d);

// The report of a selection made by the range screen (SelectionBornes); nothing is opened when
// every range is empty.
void EdtPcBornes(CgData& d, const std::string& ListeBornages);

// One entry of the listing. Titres: the title stack, outermost first, the entry itself being the
// deepest one for a title or an omitted title. Omis: an omitted title whose number is N;
// otherwise the entry is the account of the Pc record in the buffers and N receives its number.
void LigneEdtPc(CgData& d, const std::vector<std::string>& Titres, bool Omis, std::string& N);

// The extra lines printed under an account (counterpart, alert, due-date rule, discount), from
// the Pc record in the buffers; each is at most 45 characters.
std::vector<std::string> LignesAnnexesPc(const CgData& d);

}  // namespace ky
