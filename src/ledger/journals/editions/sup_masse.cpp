// SupEcrMasse: the deletion of every movement of a range of entries of the current journal,
// through the deletion service, after confirmation. Entries dated in the closed period or
// outside the exercise are kept, whole, and named.
#include <string>
#include <vector>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/core/CgData.h"
#include "ledger/journals/editions/editions.h"
#include "ledger/journals/editions/editions_internal.h"
#include "ledger/posting/ecriture/ecriture.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// A text that is blank once reduced gives 0, so callers can use 0 to mean that no number was
// keyed.
std::int64_t Nombre(const std::string& t) {
  const std::string n = TrimBlanksEnd(std::string(KyNbCh::FRD(t)));
  return n.empty() ? 0 : std::atoll(n.c_str());
}

// The movements of one entry: record numbers and whether one of them may not be deleted.
struct EcritureAGarder {
  std::int64_t ordre = 0;
  // Record numbers in Ecrit, in the order the Ecrno index gives them; the deletion later follows
  // the same order.
  std::vector<std::int32_t> enrs;
  // One movement with a refused date is enough to set this, and it then holds back the whole
  // entry.
  bool protegee = false;
};

// The entries of the range, read once before anything is deleted.
std::vector<EcritureAGarder> Ecritures(CgData& d, std::int32_t debut, std::int32_t fin) {
  KyBa ba;
  DateService ds;
  RecordFileService rf;
  std::vector<EcritureAGarder> r;
  const std::string codja = d.buf.CODJA;
  // The key is the journal code followed by the packed number, so the search lands on the first
  // movement of entry debut or, through sup, on the next key when that number no longer exists.
  std::string cle = codja + editions::OrdrePacke(debut);
  bool trouve = false, sup = false;
  ba.RGenCle(d.NBa(CgIndex::Ecrno), cle, d.NF(CgFile::Ecrit), trouve, sup);
  // The index runs on into the next journal, hence the test on the code copied before the search.
  while ((trouve || sup) && d.buf.CODJAM == codja) {
    const std::int64_t ordre = UnpackOrdMvt(d.buf.ORDM);
    if (ordre > fin) break;
    // Movements of one entry follow each other in the index, so comparing with the last element is
    // enough: numbers 12, 12, 13 give two elements, holding two records and one.
    if (r.empty() || r.back().ordre != ordre) r.push_back({ordre, {}, false});
    r.back().enrs.push_back(rf.LocFich(d.NF(CgFile::Ecrit)));
    std::string texte;
    std::int32_t jour = 0;
    ds.DateStockNo(d.buf.DATM, texte, jour);
    if (VerdictDate(jour).Refuse()) r.back().protegee = true;
    std::string k;
    ba.SuivCle(d.NBa(CgIndex::Ecrno), d.NF(CgFile::Ecrit), trouve, k);
    // Past the first movement only trouve tells whether there is a next one; a sup left true from
    // the first search would keep the loop running after the end of the index.
    sup = false;
  }
  return r;
}

// The deletion shown on the entry screen, entry by entry.
class SuiviSupMasseEcran : public SuiviSupMasse {
 public:
  void Suppression(std::int64_t ordre) override {
    KySaisie().AfficheCentre(20, "N", "Suppression Ecriture No " + std::to_string(ordre), true);
  }
};

}  // namespace

BilanSupMasse SupEcrPlage(CgData& d, std::int32_t debut, std::int32_t fin) {
  SuiviSupMasseEcran ecran;
  return SupEcrPlage(d, debut, fin, ecran);
}

// Works in two passes: the range is first collected into a list, then deleted from that list, so
// the index is not being walked while its movements go. With entry 12 of two movements, 13
// protected and 14 of three, the result holds 2 entries, 5 movements and "13" as kept.
BilanSupMasse SupEcrPlage(CgData& d, std::int32_t debut, std::int32_t fin, SuiviSupMasse& suivi) {
  KyBa ba;
  BilanSupMasse bilan;
  const std::string codja = d.buf.CODJA;
  const std::vector<EcritureAGarder> ecritures = Ecritures(d, debut, fin);
  // An empty range returns here, before the update notices are created.
  if (ecritures.empty()) {
    SystemFileService().Anomalie(std::to_string(debut) + " 1ère Ecriture à supprimée Inconue"_cp,
                                 "LISTSUPECR", false);
    return bilan;
  }
  UpdateNotices notices;
  VariablesMvt v;
  Ecriture ecr(d, v);
  for (const EcritureAGarder& e : ecritures) {
    // Tested before any record of the entry is touched, so a kept entry loses none of its
    // movements.
    if (e.protegee) {
      bilan.gardees.push_back(std::to_string(e.ordre));
      continue;
    }
    suivi.Suppression(e.ordre);
    for (std::int32_t enr : e.enrs) {
      // This first read serves to learn the movement's column, whose record is then brought into
      // the Jac buffers by key.
      d.Lire(CgFile::Ecrit, enr);
      bool trouve = false;
      const std::string colonne = d.buf.NOCOLM;
      ba.LectCle(d.NBa(CgIndex::Jac), codja + colonne, d.NF(CgFile::Jac), trouve);
      if (!trouve) {
        SystemFileService().Anomalie(colonne + " No Colonne Inconnue", "LISTSUPECR", false);
      }
      // The movement is read again after the column lookup, so that Retire starts from its record
      // as it stands on file.
      d.Lire(CgFile::Ecrit, enr);
      ecr.Retire();
      ++bilan.mouvements;
    }
    ++bilan.ecritures;
  }
  return bilan;
}

// Asks for the two bounds and a confirmation, runs the deletion, then puts back the account,
// analytic code and title that the entry screen was using. Every way out of the loop is a break,
// so the screen saved at the start is restored in all cases.
void SupEcrMasse(CgData& d) {
  KySaisie ks;
  KyDec kd;
  RecordFileService rf;
  ks.MemEcrSais();
  const std::string titre = kd.NCE();
  std::string debut = editions::PremiereEcriture(d);
  std::string fin = editions::DerniereEcriture(d);
  for (;;) {
    std::int16_t tr = 0;
    editions::SaiNoEcriture(d, "No ORDRE DE DEBUT DES SUPPRESSIONS", debut, tr, true);
    if (Nombre(debut) == 0) break;
    editions::SaiNoEcriture(d, "No ORDRE DE FIN   DES SUPPRESSIONS", fin, tr, false);
    // Going back, an empty end or reversed bounds (20 to 15) restart at the first bound with the
    // values already keyed; equal bounds (15 to 15) are accepted and delete a single entry.
    if (EstRetour(tr) || Nombre(fin) == 0 || Nombre(debut) > Nombre(fin)) {
      continue;
    }
    // The bounds' legend and help go with their field: the question takes its row.
    ks.MesAD("E", "B", "");
    ks.MesSR("E", "N", "");
    std::string l = "[@NRedim,[I,CONFIRMEZ VOUS LA SUPPRESSION MASSIVE,B]]";
    ks.Mates(l);
    ks.MesSR("I", "B",
             "Toutes les écritures entre "_cp + std::to_string(Nombre(debut)) + " et " +
                 std::to_string(Nombre(fin)) + " vont être supprimées"_cp,
             false, true);
    // Starts at no, so leaving the proposed answer as it is deletes nothing.
    bool oui = false;
    ks.SaisL("I", oui, tr, "B");
    if (EstRetour(tr)) continue;
    if (EstAbandon(tr) || !oui) break;
    // The current account and analytic records are noted before the deletion, which reads other
    // records through the same shared buffers; 0 means there was none to put back.
    const std::int32_t pc = rf.LocFich(d.NF(CgFile::Pc));
    const std::int32_t anal = rf.LocFich(d.NF(CgFile::Anal));
    const BilanSupMasse bilan = SupEcrPlage(d, static_cast<std::int32_t>(Nombre(debut)),
                                            static_cast<std::int32_t>(Nombre(fin)));
    if (pc != 0) {
      d.Lire(CgFile::Pc, pc);
      bool trouve = false;
      const std::string ncpc = d.buf.NCPC;
      // Reading by record number refills the buffers; the lookup by key then sets the index on
      // that same account.
      KyBa().LectCle(d.NBa(CgIndex::Pc), ncpc, d.NF(CgFile::Pc), trouve);
      if (!trouve) {
        SystemFileService().Anomalie(ncpc + " No de Cpt Inconnu A la Restitution", "EDTJA", true);
      }
    }
    if (anal != 0) {
      d.Lire(CgFile::Anal, anal);
      const std::string code = d.buf.CACG;
      if (!TrimBlanksEnd(code).empty()) {
        bool trouve = false;
        KyBa().LectCle(d.NBa(CgIndex::Ana), code, d.NF(CgFile::Anal), trouve);
        if (!trouve) {
          SystemFileService().Anomalie(code + " Code Analytique Inconnu A la Restitution", "EDTJA",
                                       true);
        } else {
          LectCIAna(d, d.buf.CAICG, true);
        }
      }
    }
    kd.NCE() = titre;
    if (!bilan.gardees.empty()) {
      std::string nos;
      // Joins the kept numbers with commas, as in "13, 20".
      for (const std::string& o : bilan.gardees) nos += (nos.empty() ? "" : ", ") + o;
      ks.AfficheCentre(ks.NbLigne() - 4, "I",
                       std::to_string(bilan.gardees.size()) +
                           " Ecriture(s) Clôturée(s) ou Hors Exercice Conservée(s) : No "_cp + nos,
                       true);
      ks.Attente();
    }
    break;
  }
  ks.ResEcrSais();
}

}  // namespace ky
