// Shared by the journal listings and the entry-range programs: trimmed texts, month names, the
// first and last entries of a journal and the entry-number field.
#include <cstdlib>
#include <string>

#include "ledger/core/CgData.h"
#include "ledger/entry/journal/hooks.h"
#include "ledger/entry/movements/movements.h"
#include "ledger/journals/editions/editions.h"
#include "ledger/journals/editions/editions_internal.h"
#include "ledger/posting/ecriture/ecriture.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {

namespace editions {

// Gives the journal programs their month names, the packed form of entry numbers, and the way to
// find or ask for an entry of the current journal. The searches join the journal code in the Ja
// buffers to a packed number and look it up in the Ecrno index, which loads the movement found.
// The entry field relies on them: it opens only if the journal has a first entry, and accepts a
// number only when a movement carries it.
std::string NomMois(int m) {
  static const char* const kNoms[] = {"JANVIER",   "FEVRIER", "MARS",     "AVRIL",
                                      "MAI",       "JUIN",    "JUILLET",  "AOUT",
                                      "SEPTEMBRE", "OCTOBRE", "NOVEMBRE", "DECEMBRE"};
  return m >= 1 && m <= 12 ? kNoms[m - 1] : "";
}

// Numbers out of range are brought to the nearest bound, not refused: -5 is packed as 0. Callers
// that must reject such a number have to test it first, as SaiNoEcriture does.
std::string OrdrePacke(std::int64_t ordre) {
  if (ordre < 0) ordre = 0;
  if (ordre > kOrdreMax) ordre = kOrdreMax;
  return PackOrdMvt(ordre, 3);
}

namespace {

// Reads the movement buffer, so it is meaningful only just after a search that loaded a movement.
std::string OrdreDuMouvement(const CgData& d) { return std::to_string(UnpackOrdMvt(d.buf.ORDM)); }

}  // namespace

std::string PremiereEcriture(CgData& d) {
  // The centralisation movements carry order 0: the first entry is the first order above it.
  std::string cle = d.buf.CODJA + OrdrePacke(1);
  bool trouve = false, sup = false;
  KyBa().RGenCle(d.NBa(CgIndex::Ecrno), cle, d.NF(CgFile::Ecrit), trouve, sup);
  // The next higher key may belong to another journal, so the journal code at the head of the key
  // found is compared before the movement is used.
  if ((trouve || sup) && cle.compare(0, CgLargeur::CODJA, d.buf.CODJA) == 0) {
    return OrdreDuMouvement(d);
  }
  return "";
}

std::string DerniereEcriture(CgData& d) {
  std::string cle = d.buf.CODJA;
  bool existe = false, inf = false;
  KyBa().RGenDCle(d.NBa(CgIndex::Ecrno), cle, d.NF(CgFile::Ecrit), existe, inf);
  if (!existe) return "";
  const std::string o = OrdreDuMouvement(d);
  // Order 0 sorts first, so finding it last means the journal holds only centralisation movements
  // and has no entry to give.
  return o == "0" ? "" : o;
}

void SaiNoEcriture(CgData& d, const std::string& legende, std::string& ordre, std::int16_t& tr,
                   bool efface) {
  KySaisie ks;
  KyDec kd;
  DateService ds;
  tr = 0;
  // A journal without entries returns at once, with tr at 0 and ordre as the caller passed it.
  if (PremiereEcriture(d).empty()) return;
  if (efface) {
    ks.EffaceEcran(false);
    ks.Titre("CHOIX DE L'ECRITURE");
  }
  std::string l = "[@NRedim,[E,No Ordre de l'Ecriture,N0,8]]";
  ks.Mates(l);
  ks.MesAD("E", "B", legende);
  ks.MesSR("E", "N", "F8 Choix Par Consultation");
  for (;;) {
    ks.Sai("E", ordre, tr, false, "[]", "B");
    if (tr == kd.F8()) {
      // The journal's last movements in a list: the entry of the line chosen is typed in.
      std::string choisi = ordre, mouvement;
      ConsMvt(d, ordre, choisi, mouvement);
      // The number chosen is only proposed: the field is asked again, so it goes through the same
      // checks as a typed one.
      if (!choisi.empty()) ordre = choisi;
      continue;
    }
    const std::string t = TrimBlanksEnd(std::string(KyNbCh::FRD(ordre)));
    if (EstSortie(tr) || t.empty()) {
      // Leaving the field or emptying it is reported to the caller as entry "0", a number that is
      // never accepted below.
      ordre = "0";
      return;
    }
    std::int64_t n = 0;
    // At most nine characters, all digits, keeps std::stoll from throwing and refuses texts such
    // as "-5" or "12a".
    bool nombre = t.size() <= 9;
    for (char c : t) nombre = nombre && c >= '0' && c <= '9';
    if (nombre) n = std::stoll(t);
    if (!nombre || n < 1 || n > kOrdreMax - 1) {
      ks.MesSR("E", "I", "No d'Ecriture de 1 à 16777214"_cp, true);
      continue;
    }
    std::string cle = d.buf.CODJA + OrdrePacke(n);
    bool trouve = false, sup = false;
    KyBa().RGenCle(d.NBa(CgIndex::Ecrno), cle, d.NF(CgFile::Ecrit), trouve, sup);
    // Only an exact match counts here; the next higher entry, which PremiereEcriture accepts,
    // would be a different one from that typed.
    if (!trouve) {
      ks.MesSR("E", "I", "Ecriture Inconnue dans ce Journal", true);
      continue;
    }
    std::string date;
    std::int32_t jour = 0;
    ds.DateStockNo(d.buf.DATM, date, jour);
    // The search has loaded a movement of the entry, so its date can be judged; a refused date
    // shows the reason and asks again.
    if (const Verdict r = VerdictDate(jour); r.Refuse()) {
      ks.MesSR("E", "I", date + " " + r.message, true);
      continue;
    }
    // Rewritten from the number, so "0012" is returned and displayed as "12".
    ordre = std::to_string(n);
    ks.ConsDon("E", ordre);
    return;
  }
}

}  // namespace editions
}  // namespace ky
