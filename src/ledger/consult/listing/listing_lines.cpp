// The line printer of the account listings and the spreadsheet file "Comptes.csv".

#include <cmath>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/consult/listing/listing.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/tableur.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {

const std::string& EnteteComptes() {
  return "No Cpt;Nom Cpt;Date;Jal;Ordre;Ana/Ech;Let;Mvt Debit;Mvt Crédit;Sens Solde;Solde;Libellés Ecriture"_cp;
}

namespace {

const std::string kZero = KyNbCh::MKD(0);

bool NonZero(const std::string& packed) { return !packed.empty() && packed != kZero; }

// Decimal value of a text, 0 for empty or blank.
long long Valeur(const std::string& t) {
  long long v = 0;
  for (char c : t)
    if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
  return v;
}

// The labels of list l joined by single blanks.
std::string Joints(const std::string& l) {
  BracketListService bl;
  std::string r;
  const std::int32_t n = bl.NbListe(l);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string x;
    bl.ElemListe(l, i, x);
    if (i > 1) r += ' ';
    r += UnescapeListText(x);
  }
  return r;
}

}  // namespace

std::string TexteOrdre(const LigneCpt& l) {
  if (Valeur(l.Ordre) == 0 && Valeur(l.Mvt) == 0) return {};
  return " " + TrimEnd(l.Ordre) + "-" + TrimEnd(l.Mvt);
}

std::string TexteAnaEch(CgData& d, const LigneCpt& l) {
  const bool analytique = d.buf.ANA == "O";
  if (l.Regroupe && analytique) return "Regroupt";
  if (analytique && l.CodeAna.find_first_not_of(' ') != std::string::npos) {
    LectCIAna(d, l.CodeAna, false);
    return TrimEnd(d.buf.CACG.substr(0, 8));
  }
  if (TrimEnd(l.Echeance).empty()) return {};
  DateService ds;
  return ds.DateCourte(ds.DateStockTexte(l.Echeance));
}

std::string ChampTableur(const std::string& v) { return CelluleTexteTableur(v); }

std::string LigneTableur(CgData& d, const LigneCpt& l, double SoldeProg) {
  DateService ds;
  std::string r;
  auto champ = [&r](const std::string& v) {
    r += ChampTableur(v);
    r += ';';
  };
  // An amount is a number for the spreadsheet, whatever its sign.
  auto nombre = [&r](const std::string& v) {
    r += CelluleTableur(v);
    r += ';';
  };
  champ(TrimEnd(d.buf.NCPC));
  champ(TrimEnd(d.buf.NOMPC));
  champ(ds.DateStockTexte(l.Date));
  champ(TrimEnd(l.Journal));
  champ(TexteOrdre(l));
  champ(TexteAnaEch(d, l));
  champ(l.CodeLet);
  nombre(NonZero(l.Debit) ? KyNbCh::NbExcel(Montant(l.Debit), 2) : std::string());
  nombre(NonZero(l.Credit) ? KyNbCh::NbExcel(Montant(l.Credit), 2) : std::string());
  // Sense and balance are always written, so that every line has the header's 12 fields.
  champ(SensMt(SoldeProg, true));
  nombre(KyNbCh::NbExcel(std::fabs(SoldeProg), 2));
  r += ChampTableur(Joints(l.Libelles));
  return r;
}

FichierComptes::FichierComptes(const std::string& chemin, const std::string& dossierDonnees)
    : fichier_(std::make_unique<FichierTexteExport>(chemin, dossierDonnees)) {
  fichier_->Ligne(EnteteComptes());
}

// A listing cut short still leaves what it wrote, as a closed one does.
FichierComptes::~FichierComptes() {
  try {
    Ferme();
  } catch (...) {
    // The temporary file is deleted; the file that was there stays as it was.
  }
}

void FichierComptes::Ferme() {
  if (!fichier_) return;
  std::unique_ptr<FichierTexteExport> f = std::move(fichier_);
  f->Termine();
}

void FichierComptes::Ligne(CgData& d, const LigneCpt& l, double SoldeProg) {
  derniere_ = LigneTableur(d, l, SoldeProg);
  if (fichier_) fichier_->Ligne(derniere_);
}

void EdtLigneCpt(CgData& d, SortieCpt& s, LigneCpt& l, double& SoldeProg, double& TotalAna,
                 EtatCpt& e) {
  if (!e.CadreOuvert) {
    if (!s.OuvreCompte(d, l, e)) return;
    e.CadreOuvert = true;
  }
  const double debit = Montant(l.Debit), credit = Montant(l.Credit);
  e.ColDebit = KyNbCh::FA(e.ColDebit + debit, 2);
  e.ColCredit = KyNbCh::FA(e.ColCredit + credit, 2);
  SoldeProg = KyNbCh::FA(debit + SoldeProg - credit, 2);
  TotalAna = KyNbCh::FA(debit + TotalAna - credit, 2);
  if (l.DeviseSaisie == "E") {
    const double saisi = Montant(l.MontantSaisi);
    BracketListService().AdjQList(l.Libelles,
                                  "€ "_cp + KyNbCh::FormatNum(saisi, 2, 12, true) + " " + l.Sens);
    e.SoldeEuro = SommeSens(e.SoldeEuro, l.Sens, saisi);
    e.MvtEuro = true;
  }
  s.Ligne(d, l, SoldeProg);
}

}  // namespace ky
