// What the movement programs share: the whole number of a text, the journal of the buffers,
// packed order numbers and the cells of a movement's line.
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/core/util/cg_analytic_codes.h"
#include "ledger/entry/movements/movements_internal.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/choice/KyChoix.h"

namespace ky::mvt {

// Trims the text, then takes one optional sign and digits only: " -42 " gives -42. Blank text, a
// lone sign or a stray character as in "12a" gives 0, so a caller cannot tell bad input from a
// typed zero.
std::int64_t Valeur(const std::string& s) {
  const std::string t = Trim(s);
  std::size_t i = 0;
  bool negatif = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negatif = t[i++] == '-';
  // At most 12 digits are accepted, leading zeros included, which keeps the running product far
  // inside 64 bits.
  if (i == t.size() || t.size() - i > 12) return 0;
  std::int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return 0;
    v = v * 10 + (t[i] - '0');
  }
  return negatif ? -v : v;
}

std::string CodeJa(const CgData& d) { return KyNbCh::FCG(d.buf.CODJA, CgLargeur::CODJA); }

std::string OrdrePacke(std::int64_t ordre) { return PackOrdMvt(ordre, 3); }

bool JournalAMouvements(CgData& d, const std::string& codja) {
  std::string cle = codja;
  bool trouve = false, sup = false;
  KyBa().RGenCle(d.NBa(CgIndex::Ecrno), cle, d.NF(CgFile::Ecrit), trouve, sup);
  return trouve;
}

// The range is checked before the number is packed into the key. ChoixOrdEcr reads DATM from the
// buffers right after a true result, so the lookup must leave the entry's movement there.
bool EcritureExiste(CgData& d, const std::string& codja, std::int64_t ordre) {
  if (ordre < 1 || ordre > kOrdreMax) return false;
  std::string cle = codja + OrdrePacke(ordre);
  bool trouve = false, sup = false;
  KyBa().RGenCle(d.NBa(CgIndex::Ecrno), cle, d.NF(CgFile::Ecrit), trouve, sup);
  return trouve;
}

// Gives "0" for a journal without movements, which ChoixMvt then treats as no entry chosen. The
// order is decoded from the Ecrit buffers, whose previous content is lost.
std::string DerniereEcriture(CgData& d, const std::string& codja) {
  std::string cle = codja;
  bool existe = false, inf = false;
  KyBa().RGenDCle(d.NBa(CgIndex::Ecrno), cle, d.NF(CgFile::Ecrit), existe, inf);
  if (!existe) return "0";
  std::string o, m;
  DecodeOrdMvt(d.buf.ORDM, "", o, m);
  return o;
}

std::string Libelles(CgData& d) {
  BracketListService bl;
  std::string extra = "[]";
  for (const std::string* s : {&d.buf.CODNATM, &d.buf.NOPM, &d.buf.ANOPM}) bl.AdjQList(extra, *s);
  std::int32_t largeur = 40;
  return LibellesMvt(d, extra, "", largeur, "");
}

std::string CodeAnalytique6(CgData& d) {
  // No analytic code is two blanks (or nothing): the first internal codes are low bytes.
  const std::string caim = d.buf.CAIM;
  if (caim.empty() || caim == "  ") return std::string(6, ' ');
  LectCIAna(d, caim, false);  // an unknown code shows as "?"
  return FitLeft(d.buf.CACG, 6);
}

std::string CodeAnalytique(CgData& d) {
  const std::string caim = d.buf.CAIM;
  if (caim.empty() || caim == "  ") return std::string(6, ' ');
  LectCIAna(d, caim, false);
  const std::string code = TrimEnd(d.buf.CACG);
  // Short codes are padded to six characters and longer ones kept whole: "ATELIER" stays at seven,
  // and ListeMouvementsALEcran widens its column to match.
  return code.size() < 6 ? FitLeft(code, 6) : code;
}

std::string MontantFormate(double m) { return KyNbCh::FormatNum(m, 2, 13, true); }

// A missing service or one of another type yields a new KyChoix, so callers can dereference the
// result untested.
std::shared_ptr<KyChoix> Choix() {
  auto c = std::dynamic_pointer_cast<KyChoix>(KyDec().DllChoix());
  return c ? c : std::make_shared<KyChoix>();
}

}  // namespace ky::mvt
