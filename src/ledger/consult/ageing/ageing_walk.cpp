// The walks over one account of the analysis by date and of the due-date schedule (see
// ageing.h): one pass over the account index from the first movement of the period, looking
// ahead in the same walk for the cash-discount movements that belong to a movement.
#include <algorithm>
#include <cmath>

#include "ledger/consult/ageing/ageing.h"
#include "ledger/consult/ageing/ageing_internal.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

const char* const kEscompte = "ESC";

bool EstEscompte(const CgData& d) { return KyNbCh::FRD(d.buf.CODNATM) == kEscompte; }

double Signe(const CgData& d) { return SommeSens(0, d.buf.SENSM, KyNbCh::CVD(d.buf.MTM)); }

// The day of a stored date inside [j1, j2]; no date is never inside.
bool DansPeriode(const std::string& stocke, std::int32_t j1, std::int32_t j2) {
  const std::int32_t j = dates::Unpack(stocke);
  return j != 0 && j >= j1 && j <= j2;
}

}  // namespace

// ---- The walk of one account
// ----------------------------------------------------------------------

MarcheCompte::MarcheCompte(CgData& d, const std::string& DATD)
    : d_(d), nba_(d.NBa(CgIndex::Ecrcpt)), prefixe_("O" + Cadre10(d.buf.NCPC)) {
  cle_ = prefixe_ + dates::Pack(DateService().DateTexteNo(DATD));
  KyBa().RGen(nba_, cle_, e_, st_);
}

bool MarcheCompte::Courant() const {
  return st_ != StatutBa::Absent && cle_.compare(0, prefixe_.size(), prefixe_) == 0;
}

void MarcheCompte::Suivant() { KyBa().Suiv(nba_, cle_, e_, st_); }

std::int32_t MarcheCompte::Lit() {
  d_.Lire(CgFile::Ecrit, e_);
  return e_;
}

std::string Cadre10(const std::string& v) { return KyNbCh::FCG(v, 10, true); }

// ---- Columns ------------------------------------------------------------------------------------

ColonnesAcd ColonnesAcd::Cree(std::int32_t JourDebut, const std::vector<std::int32_t>& Fins,
                              const std::string& DRA) {
  DateService ds;
  ColonnesAcd c;
  c.DRA = DRA;
  c.NbColonnes = static_cast<std::int16_t>(Fins.size());
  c.Tab.resize(Fins.size() + 2);
  c.Tab[0].NoFin = JourDebut - 1;
  c.Tab[0].DateFin = ds.TexteNoJour(JourDebut - 1);
  for (std::size_t i = 1; i <= Fins.size(); ++i) {
    c.Tab[i].NoDeb = c.Tab[i - 1].NoFin + 1;
    c.Tab[i].DateDeb = ds.TexteNoJour(c.Tab[i].NoDeb);
    c.Tab[i].NoFin = Fins[i - 1];
    c.Tab[i].DateFin = ds.TexteNoJour(Fins[i - 1]);
  }
  return c;
}

void ColonnesAcd::Vide() {
  for (ColonneDate& col : Tab) col.Montant = 0;
}

std::int16_t ColonnesAcd::Colonne(std::int32_t Jour) const {
  if (NbColonnes == 0 || Jour < Tab[1].NoDeb) return 0;
  if (Jour <= Tab[NbColonnes].NoFin) {
    // Contiguous columns: the first whose end is not before the day.
    for (std::int16_t i = 1; i <= NbColonnes; ++i) {
      if (Tab[i].NoDeb <= Jour && Jour <= Tab[i].NoFin) return i;
    }
    SystemFileService().Anomalie("Colonne de Ventilation non trouvée"_cp, "EDTACD", true);
  }
  return static_cast<std::int16_t>(NbColonnes + 1);
}

double ColonnesAcd::Total() const {
  double t = 0;
  for (const ColonneDate& col : Tab) t = KyNbCh::FA(t + col.Montant, 2);
  return t;
}

std::int32_t JourReference(const CgData& d, const std::string& DRA) {
  const std::int32_t echeance = dates::Unpack(d.buf.DATEVM);
  if (DRA == "E" && echeance != 0) return echeance;
  return dates::Unpack(d.buf.DATM);
}

void ColonneAcd(const CgData& d, ColonnesAcd& c, std::int16_t& Col, std::int32_t& NoRef) {
  NoRef = JourReference(d, c.DRA);
  Col = c.Colonne(NoRef);
  c.Tab[static_cast<std::size_t>(Col)].Montant =
      SommeSens(c.Tab[static_cast<std::size_t>(Col)].Montant, d.buf.SENSM, KyNbCh::CVD(d.buf.MTM));
}

// ---- Analysis of one account
// ----------------------------------------------------------------------

bool AnalyseCompte(CgData& d, const OptionsAcd& o, ColonnesAcd& c, SortieAcd* s) {
  DateService ds;
  BracketListService bl;
  const std::int32_t j1 = ds.DateTexteNo(o.DATD), j2 = ds.DateTexteNo(o.DATF);
  const bool lettrable = d.buf.CPTLET == "O";
  // A non-analytic account is analysed whole; the filter stays for the accounts after it.
  const bool filtre = o.ListeAna != "[]" && d.buf.CPTANA == "O";
  const bool detail = o.DETMVT && s != nullptr;
  c.Vide();
  bool mouvemente = false;
  double partiel = 0;
  std::string debPartiel, finPartiel;
  std::int32_t dernierPartiel = 0;

  MarcheCompte m(d, o.DATD);
  while (m.Courant()) {
    const std::int32_t e = m.Lit();
    if (dates::Unpack(d.buf.DATM) > j2) break;
    bool retenu = !filtre || bl.DansList(o.ListeAna, d.buf.CAIM);
    if (retenu && lettrable && !o.LET && DansPeriode(d.buf.DATLETM, j1, j2)) retenu = false;
    if (!retenu) {
      m.Suivant();
      continue;
    }
    mouvemente = true;
    // Partially lettered inside the period: gathered into one line of the account.
    if (!o.LET && DansPeriode(d.buf.DATLETPM, j1, j2)) {
      partiel = SommeSens(partiel, d.buf.SENSM, KyNbCh::CVD(d.buf.MTM));
      finPartiel = ds.TexteNoJour(JourReference(d, c.DRA));
      if (debPartiel.empty()) debPartiel = finPartiel;
      dernierPartiel = e;
      m.Suivant();
      continue;
    }
    LigneAcd l;
    ColonneAcd(d, c, l.Col, l.NoRef);
    if (!detail) {
      m.Suivant();
      continue;
    }
    // The discounts of the same entry that follow it go into its line and its column.
    l.Montant = Signe(d);
    const std::string entree = d.buf.CODJAM + d.buf.ORDM + d.buf.DATM + d.buf.DATEVM;
    // The walk stops on the first movement that is not merged: the loop takes it next.
    bool lu = false;
    for (m.Suivant(); m.Courant(); m.Suivant()) {
      m.Lit();
      lu = true;
      if (!EstEscompte(d) || d.buf.CODJAM + d.buf.ORDM + d.buf.DATM + d.buf.DATEVM != entree) {
        break;
      }
      const double x = Signe(d);
      l.Montant = KyNbCh::FA(l.Montant + x, 2);
      ColonneDate& col = c.Tab[static_cast<std::size_t>(l.Col)];
      col.Montant = KyNbCh::FA(col.Montant + x, 2);
    }
    if (lu) d.Lire(CgFile::Ecrit, e);
    s->Ligne(d, l);
  }

  if (!KyNbCh::Zero(partiel, 2)) {
    // One line for every partially lettered movement, in the column of the last of them.
    d.Lire(CgFile::Ecrit, dernierPartiel);
    d.buf.DATEVM = dates::Pack(ds.DateTexteNo(finPartiel));
    d.buf.MTM = KyNbCh::MKD(std::abs(partiel));
    d.buf.SENSM = SensMt(partiel);
    d.buf.CAIM = "  ";
    LigneAcd l;
    // Placed by the last date whatever DRA says: that date is the line's reference.
    const std::string dra = c.DRA;
    c.DRA = "E";
    ColonneAcd(d, c, l.Col, l.NoRef);
    c.DRA = dra;
    if (detail) {
      l.Montant = partiel;
      l.Partiel = true;
      l.DebPartiel = debPartiel;
      l.FinPartiel = finPartiel;
      s->Ligne(d, l);
    }
  }
  return mouvemente;
}

std::int32_t LargeurLibelleAcd(std::int16_t NbColonnes, bool DETMVT) {
  std::int32_t l = 132 - (12 + 3) * (NbColonnes + 2) - 6;
  if (DETMVT) return std::min(std::max(l, 40), 76);
  return std::min(l, 51);
}

// ---- Due-date schedule of one account
// -------------------------------------------------------------

double LigneEch::Net() const { return KyNbCh::FA(Brut + Escompte, 2); }

bool EcheancierCompte(CgData& d, bool PartieEchue, std::int32_t JourD, std::int32_t JourF,
                      std::int32_t JourRech, bool LET, SortieEch& s) {
  DateService ds;
  const bool lettrable = d.buf.CPTLET == "O";
  bool imprime = false;
  MarcheCompte m(d, ds.TexteNoJour(JourD));
  while (m.Courant()) {
    const std::int32_t e = m.Lit();
    if (dates::Unpack(d.buf.DATM) > JourF) break;
    std::int32_t echeance = dates::Unpack(d.buf.DATEVM);
    if (echeance == 0) echeance = dates::Unpack(d.buf.DATM);
    const bool echu = echeance <= JourRech;
    if (echu != PartieEchue || (lettrable && !LET && DansPeriode(d.buf.DATLETM, JourD, JourF))) {
      m.Suivant();
      continue;
    }
    LigneEch l;
    l.Brut = Signe(d);
    // Discounts of this entry or of the next one in the same journal with the same dates.
    const std::string dates = d.buf.DATM + d.buf.DATEVM;
    const std::string entree = d.buf.CODJAM + d.buf.ORDM + dates;
    const std::int64_t ordre = UnpackOrdMvt(d.buf.ORDM);
    const std::string suivante =
        ordre < kOrdreMax ? d.buf.CODJAM + PackOrdMvt(ordre + 1, 3) + dates : entree;
    bool lu = false;
    for (m.Suivant(); m.Courant(); m.Suivant()) {
      m.Lit();
      lu = true;
      const std::string cle = d.buf.CODJAM + d.buf.ORDM + d.buf.DATM + d.buf.DATEVM;
      if (!EstEscompte(d) || (cle != entree && cle != suivante)) break;
      l.Escompte = SommeSens(l.Escompte, d.buf.SENSM, KyNbCh::CVD(d.buf.MTM));
    }
    if (lu) d.Lire(CgFile::Ecrit, e);
    s.Ligne(d, l);
    imprime = true;
    if (s.Abandon()) break;
  }
  return imprime;
}

}  // namespace ky
