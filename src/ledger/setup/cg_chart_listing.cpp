// The chart of accounts listing (see cg_chart_listing.h).
#include "ledger/setup/cg_chart_listing.h"

#include <cstdlib>

#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/util/cg_accounts.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// These two widths repeat the 45 of NOMPC and the 26 of TITRE in kCadrePc, and texts are cut or
// split to fit them, so a column resized in the frame needs its constant changed too.
constexpr std::size_t kLargeurNom = 45;
constexpr std::size_t kLargeurTitre = 26;

const char* const kCadrePc =
    "[PS,1,[[@NUMERO DE COMPTES et TITRES,[TITRE,TITRE,A,26,G],[NCPC,COMPTE,A,15,G]],"
    "[NOMPC,NOM,A,45,G],[CPTLET,LET,B,C],[CPTANA,ANA,B,C],[CPTBUD,BUD,B,C],"
    "[SENSCPT,SENS,A,1,G],[DETCLOT,DET,B,C]],[]]";

std::string LibelleOrdre(const std::string& ordre) {
  if (ordre == "C") return "ORDRE NOS DE COMPTES";
  if (ordre == "A") return "ORDRE ALPHABETIQUE";
  if (ordre == "T") return "TITRES SEULEMENT";
  return "";
}

bool CompteExiste(CgData& d, const std::string& n) {
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Pc), KyNbCh::FCG(n, CgLargeur::NCPC), d.NF(CgFile::Pc), trouve);
  return trouve;
}

// One range's table; false when the user abandoned the output.
bool EdtBornage(CgData& d, KyImp& imp, const BornageSelection& b) {
  KyDec kd;
  const std::string& ordre = b.ordre;
  imp.EdtLS("Edition de "_cp + b.debut + " à "_cp + b.fin + " - " + LibelleOrdre(ordre), "PD",
            false, 0, "Arial");
  imp.CadrEdt(kCadrePc);
  // Leaving here or in the loop skips EdtFinCadre; the caller still ends and closes the report.
  if (kd.Abandon()) return false;
  // The stack of titles open around the current entry, outermost first. Alphabetical order never
  // fills it, so its titles print without indentation.
  std::vector<std::string> titres;
  for (const std::int32_t e : b.comptes) {
    // LigneEdtPc takes the account's fields from these buffers, not from an argument.
    d.Lire(CgFile::Pc, e);
    const std::string a = TrimEnd(d.buf.NCPC);
    if (d.buf.CPTIT == "O" && ordre != "A") {
      while (!titres.empty() && !KyNbCh::Racine(titres.back(), a)) titres.pop_back();
      titres.push_back(a);
    } else if (d.buf.CPTIT != "O" && ordre == "C") {
      // An empty t means the title on top of the stack still contains the account, so no title is
      // looked for. With no title open, "_" serves only for its length of 1: account 411000 then
      // gives the candidate "4".
      std::string t;
      if (titres.empty()) {
        t = "_";
      } else {
        // The last title popped, the shortest one, sets the length of the candidate. With 4, 40,
        // 401 open, account 411000 pops 401 and 40, keeps 4, and t = "40" gives "41".
        while (!titres.empty() && !KyNbCh::Racine(titres.back(), a)) {
          t = titres.back();
          titres.pop_back();
        }
      }
      if (!t.empty()) {
        const std::string p = a.substr(0, std::min(t.size(), a.size()));
        if (!CompteExiste(d, p)) {
          // The omitted title is pushed before it is printed, since LigneEdtPc expects the entry
          // itself on top; the accounts that follow under it then find it open and do not report
          // it again.
          titres.push_back(p);
          std::string n = p;
          LigneEdtPc(d, titres, true, n);
          if (kd.Abandon()) return false;
        }
      }
    }
    std::string n;
    LigneEdtPc(d, titres, false, n);
    if (kd.Abandon()) return false;
  }
  imp.EdtFinCadre("[]", true);
  if (kd.NLI() - kd.LI() < 12) {
    imp.SautPage();
  } else {
    imp.SautLigne(3);
  }
  return true;
}

}  // namespace

std::vector<std::string> LignesAnnexesPc(const CgData& d) {
  const CgBuffers& b = d.buf;
  std::vector<std::string> lignes;
  if (!Trim(b.NCONT).empty()) lignes.push_back("No de Cpt de Contrepartie " + b.NCONT);
  if (b.ALERTE == "O") {
    lignes.push_back("Cote d'Alerte : Sens " + b.SENSALERTE + " Montant " +
                     KyNbCh::ChaineNb(KyNbCh::CVD(b.MTALERTE), 2));
  }
  if (!Trim(b.ECHPCCAL).empty()) {
    std::string l = "Echéance "_cp + Trim(b.ECHPCNBJ) + " Jrs";
    if (b.ECHPCMODE == "FM") l += " Fin Mois";
    // A blank or zero day counts as no fixed day, and "LE" is left out.
    if (std::atoi(Trim(b.ECHPCLE).c_str()) != 0) l += " LE " + TrimEnd(b.ECHPCLE);
    l += b.ECHPCCAL == "R" ? " Date Réception"_cp : " Date Facture";
    // "Echéance 30 Jrs Fin Mois LE 10 Date Réception" is exactly 45 characters; with 120 days it
    // is 46 and loses its last letter.
    if (l.size() > kLargeurNom) l.resize(kLargeurNom);
    lignes.push_back(l);
  }
  const std::string escompte = TrimEnd(b.CALESC);
  if (!escompte.empty() && escompte != "[]") {
    // The settings can be longer than the column: they then go on a line of their own.
    const std::string l = "Escompte sur ACH : " + escompte;
    // The label takes 19 characters, so settings of up to 26 stay on its line and longer ones go
    // below it.
    if (l.size() <= kLargeurNom) {
      lignes.push_back(l);
    } else {
      lignes.push_back("Escompte sur ACH :");
      lignes.push_back("  " + escompte);
    }
  }
  return lignes;
}

void LigneEdtPc(CgData& d, const std::vector<std::string>& Titres, bool Omis, std::string& N) {
  KyImp imp;
  const bool gras = d.buf.CPTIT == "O";
  if (!Omis) N = TrimEnd(d.buf.NCPC);
  if (gras || Omis) {
    std::string t;
    // Each outer title indents by its own length: with 4, 41, 411 on the stack, 411 is printed
    // after 1 + 2 = 3 spaces. Writing i + 1 < size keeps an empty stack from wrapping round.
    for (std::size_t i = 0; i + 1 < Titres.size(); ++i) t.append(Titres[i].size(), ' ');
    t += N;
    if (Omis) t += " <A Créer>"_cp;
    if (t.size() > kLargeurTitre) t.resize(kLargeurTitre);
    imp.ACol("TITRE", t, "@", gras, 0, true, false);
  } else {
    imp.ACol("NCPC", N, "@", gras, 0, true, false);
  }
  imp.ACol("NOMPC", Omis ? std::string("==== COMPTE TITRE OMIS ====") : d.buf.NOMPC, "@", gras);
  if (!Omis) {
    imp.ACol("CPTLET", d.buf.CPTLET, "@", gras);
    imp.ACol("CPTANA", d.buf.CPTANA, "@", gras);
    imp.ACol("CPTBUD", d.buf.CPTBUD, "@", gras);
    imp.ACol("SENSCPT", d.buf.SENSCPT, "@", gras);
    imp.ACol("DETCLOT", d.buf.DETCLOT, "@", gras);
  }
  imp.Elc();
  if (!Omis) {
    for (const std::string& l : LignesAnnexesPc(d)) {
      imp.ACol("NOMPC", l, "@", false);
      imp.Elc();
    }
  }
  imp.Lvt(1);
}

void EdtPcBornes(CgData& d, const std::string& ListeBornages) {
  // Ranges that selected nothing are skipped; with none left there is no report at all.
  std::vector<BornageSelection> bornages = BornagesSelection(ListeBornages);
  std::erase_if(bornages, [](const BornageSelection& b) { return b.comptes.empty(); });
  if (bornages.empty()) return;
  KyDec kd;
  KyImp imp;
  imp.OuvEdt(0, 0, 0, kd.NCE(), {.NumPage = true});
  imp.EdtDeb();
  imp.EdTitre(kd.NCE(), "G", true);
  for (const BornageSelection& b : bornages) {
    if (kd.Abandon()) break;
    // An abandon leaves the loop rather than the function, so that EdtFin and CloEdt still run on
    // the opened report.
    if (!EdtBornage(d, imp, b)) break;
  }
  imp.EdtFin(false);
  imp.CloEdt(false);
}

void EdtPc(CgData& d) {
  KyDec kd;
  // Set before the range screen, which receives it, and read again by EdtPcBornes as the report's
  // title.
  kd.NCE() = "EDITION DU PLAN COMPTABLE";
  std::string options = "[]";
  std::string liste;
  std::int16_t tr = 0;
  if (!BornesOuSortie(d, kd.NCE(), options, liste, tr)) return;
  EdtPcBornes(d, liste);
}

}  // namespace ky
