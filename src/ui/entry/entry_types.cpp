// Storage types of field values: the stored form kept in records and the display form shown and
// edited, for texts ("A"), yes/no answers ("B"), dates ("D") and numbers held as text ("N"d) or
// packed into 2, 4 or 8 bytes ("I"d, "S"d, "D"d, d being the count of decimals).
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "shared/anomaly/KyAno.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_numbers.h"

namespace ky {

void KySaisie::DecodeType(std::string& C, std::string& TYP, std::int16_t& NB, std::int16_t& ND) {
  NB = TYP.size() != 1 ? -1 : 0;
  if (NB != 0) {
    ND = entry::ToInt16(entry::LeadingNumber(std::string_view(TYP).substr(TYP.empty() ? 0 : 1)));
    TYP = TYP.substr(0, 1);
    double value = 0;
    if (TYP == "N") {
      value = entry::LeadingNumber(TrimBlanksEnd(C));
    } else if (TYP == "I") {
      value = KyNbCh::CVI(std::string_view(C).substr(0, 2));
    } else if (TYP == "S") {
      value = KyNbCh::CVS(std::string_view(C).substr(0, 4));
    } else if (TYP == "D") {
      value = KyNbCh::CVD(std::string_view(C).substr(0, 8));
    } else {
      KyAno().AnoCom("Le Type de Donnée <@"_cp + TYP + "@> est Inconnu", "DecodeType");
    }
    KyNbCh::ChaiNum(KyNbCh::FA(value, ND), ND, C);
    return;
  }
  if (TYP != "A" && TYP != "D" && TYP != "B") KyAno().Ano(55);
  if (TYP == "B") {
    KyNbCh::MinMaj(C);
    C = TrimBlanksEnd(C) == "O" ? "OUI" : "NON";
  } else {
    C = TrimBlanksEnd(C);
  }
}

void KySaisie::CodeType(std::string& C, const std::string& T, std::int16_t NB) {
  if (NB != 0) {
    const double value = entry::LeadingNumber(C);
    if (T == "I") {
      C = KyNbCh::MKI(entry::ToInt16(value));
    } else if (T == "S") {
      C = KyNbCh::MKS(static_cast<float>(value));
    } else if (T == "D") {
      C = KyNbCh::MKD(value);
    }
    return;
  }
  if (T == "B") C = C.substr(0, 1);
}

std::string KySaisie::TrLogS(bool B) { return B ? "O" : "N"; }

void KySaisie::TransLogS(bool B, std::string& L) { L = TrLogS(B); }

void KySaisie::TransSLog(const std::string& L, bool& B) { B = L == "O"; }

bool KySaisie::TransSLog(const std::string& L) { return L == "O"; }

}  // namespace ky
