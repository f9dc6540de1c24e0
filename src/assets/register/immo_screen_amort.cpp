// The asset record screen, second half: one analytic code per title, the depreciable value, the
// mode and rate with the depreciation computed as soon as they are known, the cumul of earlier
// exercises and the exercise's dotation; the save; and the partial disposal, which splits an
// asset into its disposed part and a new asset for the rest.
#include "assets/core/ImmoData.h"
#include "assets/params/immo_params.h"
#include "assets/refs/immo_refs.h"
#include "assets/register/immo_screen.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky::immo {
namespace {

// Text that does not start with a number, the empty string included, gives 0: stol throws and the
// exception stops here, so callers can compare day numbers without a case of their own.
std::int32_t Nombre(const std::string& s) {
  try {
    return static_cast<std::int32_t>(std::stol(s));
  } catch (const std::exception&) {
    return 0;
  }
}

double Val(const std::string& packed) { return KyNbCh::CVD(packed); }

bool ModeValide(const std::string& m) { return m == "L" || m == "D" || m == "E"; }

// Why a value is asked again.
constexpr char kMotifMode[] = "Mode d'Amortissement Incorrect : L, D ou E";
constexpr char kMotifTaux[] = "Taux Incorrect : plus de 0 et au Plus 100";
constexpr char kMotifValeur[] = "Valeur Amortissable Obligatoire (Non Nulle)";

// The rate is unpacked and taken to two decimals before the test; 100 itself passes. SaisieTaux
// and Controle share this rule.
bool TauxValide(const std::string& taux) {
  const double r = KyNbCh::FA(KyNbCh::CVS(taux), 2);
  return r > 0 && r <= 100;
}

const char* const kDescriptions =
    "[[NOMFRN,NOM DU FOURNISSEUR,A,30],[DESCRI,DESCRIPTION DE L'IMMOBILISATION,A,30,S1],"
    "[REMIMO,REMARQUE SUR L'IMMOBILISATION,A,30,S1]]";

}  // namespace

// Entry into the depreciation fields, reached from SaisieCession when the value disposed of is 0.
// Both ends of the exercise count as inside it, the same bounds by which SaisieCumul decides
// whether the cumul may be typed, so the two tests must change together.
Pas EcranImmo::DebutAmort() {
  KyDec kd;
  KySaisie ks;
  // Acquired in the current exercise: no earlier depreciation.
  if (Nombre(kd.ODebExer()) <= oacq_ && oacq_ <= Nombre(kd.OFinExer())) {
    f_.CUMAMO = KyNbCh::MKD(0);
  }
  ks.ConsDon("VALACQ", f_.VALACQ);
  ks.ConsDon("MODAMO", f_.MODAMO);
  ks.ConsDon("TAUX", f_.TAUX);
  ks.ConsDon("CUMAMO", f_.CUMAMO);
  return Pas::Analytique;
}

// A missing or malformed list restarts as "[]", then is brought to exactly NBTITANA elements, so
// that SaisieCode can read and replace element code_ without checking the length. With 3 titles,
// [A] becomes [A,?,?]; with 1 title, [A,B] becomes [A].
Pas EcranImmo::NormaliseCodes() {
  BracketListService bl;
  if (TrimEnd(f_.LCANA).empty() || !bl.EstListe(f_.LCANA)) f_.LCANA = "[]";
  // One code per title: "?" for a title without one; codes beyond the titles dropped.
  while (bl.NbListe(f_.LCANA) < titres_.NBTITANA) bl.AdjQList(f_.LCANA, "?");
  while (bl.NbListe(f_.LCANA) > titres_.NBTITANA) {
    std::string x;
    bl.ExtDerList(f_.LCANA, x);
  }
  code_ = 1;
  return titres_.NBTITANA == 0 ? Pas::Valeur : Pas::Code;
}

// Types one code per step: code_ says which, and a code found moves it on until it passes
// NBTITANA. The entry works on the copy c, so leaving by F1 or a back key keeps the code LCANA
// already held.
Pas EcranImmo::SaisieCode() {
  KyDec kd;
  KySaisie ks;
  BracketListService bl;
  const std::string type = ChampCode(code_);  // "1 ": the analytic type of the codes
  const std::string champ = TrimEnd(type);    // the field's name on the screen
  std::string c;
  bl.ElemListe(f_.LCANA, code_, c);
  ks.MesAD(champ, "N", "F8 Choix Par Consultation");
  for (;;) {
    std::int16_t tr = 0;
    ks.Sai(champ, c, tr, false, "[]", "B");
    if (EstAbandon(tr)) return Pas::Fin;
    if (tr == kd.FH()) {
      if (code_ == 1) return Pas::Nature;
      --code_;
      return Pas::Code;
    }
    if (tr == kd.PH()) {
      if (code_ == 1) return Pas::Nature;
      code_ = 1;
      return Pas::Code;
    }
    if (tr == kd.F1()) return Pas::Enregistre;
    // A code chosen from the list goes through the same index lookup as a typed one, which
    // supplies the NOMANA shown beside the field; an empty choice asks again.
    if (tr == kd.F8()) {
      std::string titre;
      bl.ElemListe(titres_.LTITANA, code_, titre);
      const std::string choisi = ChoixAnaI(d_, type, TrimEnd(titre));
      if (choisi.empty()) continue;
      c = TrimEnd(choisi);
      ks.ConsDon(champ, c);
    }
    bool trouve = false;
    KyBa().LectCle(d_.NBa(ImmoIndex::Anaimo), type + FitLeft(c, 6), d_.NF(ImmoFile::Anaimo),
                   trouve);
    if (!trouve) {
      ks.MotifRefus("Code Analytique " + TrimEnd(c) + " Inconnu (F8 Choix, Raccourci CAI)");
      continue;
    }
    ks.MesAD(champ, "N", d_.buf.NOMANA);
    bl.RempList(f_.LCANA, code_, c);
    if (++code_ > titres_.NBTITANA) return Pas::Valeur;
    return Pas::Code;
  }
}

Pas EcranImmo::SaisieValeur() {
  KyDec kd;
  KySaisie ks;
  ks.MesSR("VALACQ", "N", "Valeur d'Acquisition Eventuellement Plafonnée"_cp, false, false);
  std::int16_t tr = 0;
  ks.Sai("VALACQ", f_.VALACQ, tr, false, "[]", "B");
  if (EstAbandon(tr)) return Pas::Fin;
  // Going back comes before the zero test, so the field can be left without a value. Without
  // titles the way back is Pas::Nature, because NormaliseCodes would lead straight here again.
  if (EstRetour(tr)) {
    return titres_.NBTITANA == 0 ? Pas::Nature : Pas::Analytique;
  }
  if (KyNbCh::Zero(Val(f_.VALACQ), 2)) {
    ks.MotifRefus(kMotifValeur);
    return Pas::Valeur;
  }
  if (tr == kd.F1()) return Pas::Enregistre;
  return Pas::Mode;
}

Pas EcranImmo::SaisieMode() {
  KyDec kd;
  KySaisie ks;
  ks.MesSD("MODAMO", "N", "(L:Linéaire - D:Dégressif - E:Exceptionnel ou Non Amortissable)"_cp,
           false);
  std::int16_t tr = 0;
  ks.Sai("MODAMO", f_.MODAMO, tr, false, "[]", "B");
  KyNbCh::MinMaj(f_.MODAMO);
  ks.ConsDon("MODAMO", f_.MODAMO);
  if (EstAbandon(tr)) return Pas::Fin;
  if (tr == kd.FH()) return Pas::Valeur;
  if (tr == kd.PH()) return Pas::Analytique;
  if (!ModeValide(f_.MODAMO)) {  // F1 included: no asset of unknown mode
    ks.MotifRefus(kMotifMode);
    return Pas::Mode;
  }
  if (tr == kd.F1()) return Pas::Enregistre;
  // Mode E has no rate: it is set to 0 and Pas::Taux is skipped, which is why Controle tests the
  // rate for the other modes only.
  if (f_.MODAMO == "E") {
    f_.TAUX = KyNbCh::MKS(0);
    ks.ConsDon("TAUX", f_.TAUX);
    ks.MesAD("TAUX", "B", "");
    return Pas::Calcul;
  }
  return Pas::Taux;
}

Pas EcranImmo::SaisieTaux() {
  KyDec kd;
  KySaisie ks;
  ks.MesSR("TAUX", "B", "Confirmer par F12 Pour un ReCalcul des Amortissements Antérieurs"_cp,
           false, false);
  std::int16_t tr = 0;
  ks.Sai("TAUX", f_.TAUX, tr, false, "[]", "B");
  if (EstAbandon(tr)) return Pas::Fin;
  if (tr == kd.FH()) return Pas::Mode;
  if (tr == kd.PH()) return Pas::Analytique;
  // The rate is checked on F1 too: a rate of 0 has no depreciation to compute, ever.
  if (!TauxValide(f_.TAUX)) {
    ks.MotifRefus(kMotifTaux);
    return Pas::Taux;
  }
  if (tr == kd.F1()) return Pas::Enregistre;
  // The divisor is not 0, as TauxValide has just refused that rate; a rate of 20 shows 100 / 20 =
  // 5 years.
  ks.MesAD("TAUX", "B", "Nb d'Années : "_cp + KyNbCh::ChaineNb(100.0 / KyNbCh::CVS(f_.TAUX), 2));
  f12_ = tr == kd.F12();
  return Pas::Calcul;
}

Pas EcranImmo::Calcul() {
  KySaisie ks;
  if (f_.MODAMO != "E") {
    // Earlier depreciation is recomputed on F12 or when the cumul is zero; otherwise the cumul on
    // the card is kept. The F12 request serves for one computation, then is cleared.
    const bool recal = f12_ || KyNbCh::Zero(Val(f_.CUMAMO), 2);
    CalAmort(t_, f_.MODAMO, f_.VALACQ, f_.CUMAMO, recal, f_.TAUX, f_.DATACQ, f_.DATCES, f_.DOTAMO);
    f12_ = false;
  }
  ks.ConsDon("CUMAMO", f_.CUMAMO);
  ks.ConsDon("DOTAMO", f_.DOTAMO);
  if (f_.MODAMO == "D") {
    ks.MesAD("DOTAMO", "B", "Taux Réel "_cp + KyNbCh::ChaineNb(TauxReel(), 4) + "%");
  } else {
    ks.MesAD("DOTAMO", "B", "");
  }
  return Pas::Cumul;
}

Pas EcranImmo::SaisieCumul() {
  KyDec kd;
  KySaisie ks;
  if (oacq_ < Nombre(kd.ODebExer()) || oacq_ > Nombre(kd.OFinExer())) {
    ks.MesSR("CUMAMO", "B", "A ne Modifier qu'en cas d'Erreur de Saisie", false, false);
    std::int16_t tr = 0;
    ks.Sai("CUMAMO", f_.CUMAMO, tr, false, "[]", "B");
    if (EstAbandon(tr)) return Pas::Fin;
    if (tr == kd.FH()) return Pas::Mode;
    if (tr == kd.PH()) return Pas::Analytique;
    if (tr == kd.F1()) return Pas::Enregistre;
  }
  // Computes the dotation again from the cumul just typed, without asking CalAmort to recompute
  // that cumul. In mode E the amount stays as it is, for the user to give in SaisieDotation.
  if (f_.MODAMO != "E") {
    CalAmort(t_, f_.MODAMO, f_.VALACQ, f_.CUMAMO, false, f_.TAUX, f_.DATACQ, f_.DATCES, f_.DOTAMO);
    ks.ConsDon("DOTAMO", f_.DOTAMO);
  }
  return Pas::Dotation;
}

Pas EcranImmo::SaisieDotation() {
  KyDec kd;
  KySaisie ks;
  for (;;) {
    if (f_.MODAMO == "E") ks.MesSD("DOTAMO", "N", "0 Si Non Amortissable", false);
    std::int16_t tr = 0;
    ks.Sai("DOTAMO", f_.DOTAMO, tr, false, "[]", "B");
    if (EstAbandon(tr)) return Pas::Fin;
    if (tr == kd.FH()) return Pas::Mode;
    if (tr == kd.PH()) return Pas::Analytique;
    if (tr == kd.F1()) return Pas::Enregistre;
    // The depreciation never exceeds the depreciable value.
    if (KyNbCh::FA(Val(f_.DOTAMO) + Val(f_.CUMAMO), 2) > KyNbCh::FA(Val(f_.VALACQ), 2)) {
      // With a value of 1000.00 and a cumul of 800.00, a dotation of 200.00 passes and 200.01 is
      // asked again.
      ks.MotifRefus("Dotation Incorrecte : avec le Cumul, au Plus la Valeur Amortissable");
      continue;
    }
    return Pas::Enregistre;
  }
}

// Needed because F1 jumps to the save from fields that come before the mode, the rate or the
// value. The first value that fails decides the step returned, so the user lands on the field to
// fill.
Pas EcranImmo::Controle() {
  KySaisie ks;
  if (!ModeValide(f_.MODAMO)) {
    ks.MotifRefus(kMotifMode);
    return Pas::Mode;
  }
  if (f_.MODAMO != "E" && !TauxValide(f_.TAUX)) {
    ks.MesAD("TAUX", "I", "Taux à Donner"_cp);
    ks.MotifRefus(kMotifTaux);
    return Pas::Taux;
  }
  if (KyNbCh::Zero(Val(f_.VALACQ), 2)) {
    ks.MotifRefus(kMotifValeur);
    return Pas::Valeur;
  }
  // EnrImo throws on a list above 40 characters, the width it stores; testing here sends the user
  // back to the codes instead.
  if (TrimEnd(f_.LCANA).size() > 40) {
    ks.MesBasEcran("I", "Codes Analytiques Trop Longs : 40 Caractères en Tout"_cp);
    return Pas::Analytique;
  }
  return Pas::Enregistre;
}

void EcranImmo::ImprimeFiche(std::int32_t E) {
  KyDec kd;
  KyImp imp;
  // EDTPA is given no asset number, so the record must be in the buffers of d_ before it is
  // called.
  d_.Lire(ImmoFile::Immo, E);
  kd.NCE() = "FICHE DES IMMOBILISATIONS ET PLAN D'AMORTISSEMENT";
  imp.OuvEdt(kd.NCE(), {.NumPage = true, .PasChoixMode = true});
  EDTPA(d_, t_);
  imp.CloEdt(false);
}

Pas EcranImmo::Enregistre() {
  // F1 saves at once, but never an asset that no program could compute afterwards.
  const Pas manque = Controle();
  if (manque != Pas::Enregistre) return manque;
  precedent_ = EnrImo(d_, f_, existe_ ? E_ : 0, natureE_);
  NoteExerciceDotations(d_, t_);
  RecordFileService::FlushWriteBack();  // on the disk before its card and the next asset
  ImprimeFiche(precedent_);
  return Pas::NouvelleFiche;
}

bool EcranImmo::EcranDescription(const std::string& titre, FicheImmo& f) {
  KySaisie ks;
  ks.EffaceEcran(false);
  ks.Titre(titre);
  std::string champs = kDescriptions;
  ks.Mates(champs);
  ks.DimensionFeuille(22, 80);  // down to the two lines that say the screen cannot be left
  ks.ConsDon("NOMFRN", f.NOMFRN);
  ks.ConsDon("DESCRI", f.DESCRI);
  ks.ConsDon("REMIMO", f.REMIMO);
  for (;;) {
    const std::int16_t tr = DescImo(f);
    if (EstAbandon(tr)) return false;
    if (!EstRetour(tr)) return true;
    ks.AfficheCentre(20, "B", "Vous ne Pouvez pas Abandonner cet Ecran", true);
    ks.AfficheCentre(21, "B", "Vous devez modifier et/ou confirmer les descriptions de l'immo",
                     true);
  }
}

// Splits the asset when only a part is disposed of. The value is bounded and confirmed, a free
// number found and both parts described before the first EnrImo, so an abandon on either
// description screen leaves the asset whole.
Pas EcranImmo::SaisieCession() {
  KyDec kd;
  KySaisie ks;
  ks.MesSR("VACEDEE", "N",
           "Cas de Cession Partielle sur l'Acquisition de " + KyNbCh::ChaineNb(Val(f_.VALACQ), 2),
           false, false);
  std::int16_t tr = 0;
  ks.Sai("VACEDEE", vacedee_, tr, false, "[]", "B");
  if (EstAbandon(tr)) return Pas::Fin;
  if (tr == kd.FH()) return Pas::MtCession;
  if (tr == kd.PH()) return Pas::Nature;
  const double cede = Val(vacedee_);
  // Below the asset's value, and not negative (0 disposes of the whole asset).
  if (cede >= Val(f_.VALACQ) || KyNbCh::FA(cede, 2) < 0) return Pas::Cession;
  // Past this test cede is above 0 and below VALACQ, so ratio lies between 0 and 1 and its divisor
  // is not 0.
  if (KyNbCh::Zero(cede, 2)) return Pas::DebutAmort;
  ks.MesAD("VACEDEE", "B", "L'Immo va être scindée : Confirmez vous la Cession Partielle"_cp);
  bool oui = true;
  std::int16_t t = 0;
  ks.SaiLON(oui, t, "B");
  if (!oui || t != kd.CR()) {
    vacedee_ = KyNbCh::MKD(0);
    ks.ConsDon("VACEDEE", vacedee_);
    return Pas::Cession;
  }
  // The rest takes the first free order number after the nature's counter and this asset's.
  d_.Lire(ImmoFile::Nature, natureE_);
  // NumImo works on the nature held in the buffers, hence the read just before. With a counter of
  // 12 and this asset at 15, it tries 00016 first, then upwards; an empty result means none is
  // free up to 99999.
  const std::string numero = NumImo(d_, ValOrdre(f_.NUMNATI));
  if (numero.empty()) {
    ks.MesAD("VACEDEE", "I", "Plus de Numéro d'Ordre Libre dans la Nature"_cp);
    vacedee_ = KyNbCh::MKD(0);
    return Pas::Cession;
  }

  // Both parts are described, then both written: the rest first under its own key, then the
  // disposed part in the asset's place, so that an interruption never loses the value left.
  const FicheImmo avant = f_;
  // For a value of 1000.00, a cumul of 400.00 and a dotation of 100.00, disposing of 250.00 gives
  // 0.25: the part takes 100.00 and 25.00, and the rest keeps 750.00, 300.00 and 75.00.
  const double ratio = cede / Val(avant.VALACQ);
  FicheImmo partie = avant;
  partie.VALACQ = vacedee_;
  partie.CUMAMO = KyNbCh::MKD(KyNbCh::FA(Val(avant.CUMAMO) * ratio, 2));
  partie.DOTAMO = KyNbCh::MKD(KyNbCh::FA(Val(avant.DOTAMO) * ratio, 2));
  // Copied before CalAmort can change the part's figures. The rest is found by subtracting these
  // shares, not by a second ratio, so that rounding loses no cent between the two.
  const std::string cumul_cede = partie.CUMAMO, dot_cede = partie.DOTAMO;
  if (!EcranDescription("DESCRIPTION DE LA PARTIE CEDEE DE " +
                            KyNbCh::ChaineNb(Val(partie.VALACQ), 2) + " A " +
                            KyNbCh::ChaineNb(Val(partie.MTCESS), 2),
                        partie)) {
    return Pas::Fin;
  }
  if (partie.MODAMO != "E") {
    CalAmort(t_, partie.MODAMO, partie.VALACQ, partie.CUMAMO, false, partie.TAUX, partie.DATACQ,
             partie.DATCES, partie.DOTAMO);
  }
  FicheImmo reste = avant;
  reste.NUMNATI = numero;
  reste.VALACQ = KyNbCh::MKD(KyNbCh::FA(Val(avant.VALACQ) - cede, 2));
  reste.CUMAMO = KyNbCh::MKD(KyNbCh::FA(Val(avant.CUMAMO) - Val(cumul_cede), 2));
  reste.DOTAMO = KyNbCh::MKD(KyNbCh::FA(Val(avant.DOTAMO) - Val(dot_cede), 2));
  // The rest is still held: it keeps the acquisition date, mode, rate and codes, but nothing of
  // the disposal.
  reste.DATCES.clear();
  reste.NOMCLT.clear();
  reste.NCTRES.clear();
  reste.MTCESS = KyNbCh::MKD(0);
  if (!EcranDescription(
          "DESCRIPTION DE LA PARTIE NON CEDEE DE " + KyNbCh::ChaineNb(Val(reste.VALACQ), 2),
          reste)) {
    return Pas::Fin;
  }
  // Record number 0 creates the rest, while E_ below names the record the disposed part replaces.
  const std::int32_t nouveau = EnrImo(d_, reste, 0, natureE_);
  EnrImo(d_, partie, E_, natureE_);
  NoteExerciceDotations(d_, t_);
  RecordFileService::FlushWriteBack();
  ImprimeFiche(E_);
  ImprimeFiche(nouveau);
  precedent_ = nouveau;
  f_ = reste;
  return Pas::NouvelleFiche;
}

}  // namespace ky::immo
