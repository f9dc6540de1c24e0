// The byte layout of the interface buffer and its reader.
//
// File <company directory><company code>TampCG.Dat: fixed records of 255 bytes, record E (from
// 1) at byte (E-1)*255, each 253 bytes of data then CR LF, so that the file also reads as a
// text file of 253-byte lines. Text is CP1252; no escaping.
//
// Movement record (one per movement)
//   pos  len  zone                  written as
//     1    6  journal code          left-justified, blank-padded, cut to 6
//     7   10  movement date         DD/MM/YYYY
//    17    2  journal column        trimmed, right-justified (" 1", "12")
//    19   10  account number        left-justified (never cut: longer is refused)
//    29   40  account name          left-justified, cut to 40
//    69    6  document nature code  left-justified, cut to 6
//    75   15  piece number          left-justified, cut to 15
//    90   15  second piece number   left-justified, cut to 15
//   105   40  label                 left-justified, cut to 40
//   145    1  sense                 "D" debit, "C" credit
//   146   17  amount                2 decimals, "." point, "-" sign, no grouping, right-justified
//   163   30  analytic code         left-justified (never cut: longer is refused)
//   193   40  analytic title        left-justified, cut to 40
//   233   10  due / value date      DD/MM/YYYY or blanks
//   243   10  lettering date        DD/MM/YYYY or blanks
//   253    1  partial-lettering     "P" when the lettering date is a partial one, else blank
//   254    2  CR LF
//
// Continuation record (one per label line after the first, right after its movement)
//   1-104 blanks, 105-144 the label, 145 "L", 146-253 blanks, CR LF.
//
// End record: 253 NUL bytes, CR LF. A reader also takes as the end a line of 253 blanks (or
// less: other writers drop trailing blanks) and an empty line. Lines after the end are not read.
#include <algorithm>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/context/message_box.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {

static_assert(
    [] {
      int next = 1;
      for (const TampPlace& p : kTampPlaces) {
        if (p.pos != next) return false;
        next += p.width;
      }
      return next == kTampLongDonnee + 1;
    }(),
    "the zones of a buffer record follow each other and fill its 253 bytes");

std::string CheminTampCG() {
  KyDec kd;
  return kd.DirEnt() + kd.Cp() + "TampCG.Dat";
}

bool EstFinTamp(std::string_view ligne) {
  if (ligne.empty()) return true;
  const std::string_view debut = ligne.substr(0, kTampLongDonnee);
  if (std::all_of(debut.begin(), debut.end(), [](char c) { return c == ' '; })) return true;
  return debut.size() == static_cast<std::size_t>(kTampLongDonnee) &&
         std::all_of(debut.begin(), debut.end(), [](char c) { return c == '\0'; });
}

bool IntegrerTampAvant(const std::string& titre, const std::string& avant) {
  return BoiteMessage(
             "Avertissement", titre,
             "Le fichier d'interface @"_cp + CheminTampCG() +
                 "@ contient des écritures non intégrées : il doit être intégré avant "_cp + avant +
                 ". Cliquez sur @ Ok@ pour lancer l'Intégration, sur @ Annuler@ pour y "
                 "renoncer."_cp,
             "Ok") == "Ok";
}

bool EstCandidatTamp(const std::string& chemin) {
  RecordFileService rf;
  if (!rf.ExisteFichier(chemin)) return false;
  const std::int16_t c = rf.OuvSeqI(chemin);
  if (c == 0) return false;
  bool candidat = false;
  if (!rf.FinFichSeq(c)) {
    std::string premiere;
    rf.LireFichSeq(c, premiere);
    candidat = !EstFinTamp(premiere);
  }
  rf.CloDonnee(c);
  return candidat;
}

namespace {

bool Chiffres(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A date text D/M/YY or D/M/YYYY written DD/MM/YYYY: a 2-digit year takes its century, the
// 2000s below 50, the 1900s from 50 on; a 4-digit year stays. Any other text is left as it is.
std::string ElargitAnnee(const std::string& zone) {
  std::string t(KyNbCh::FRD(zone));
  const std::size_t a = t.find('/');
  const std::size_t b = a == std::string::npos ? a : t.find('/', a + 1);
  if (b == std::string::npos || t.find('/', b + 1) != std::string::npos) return zone;
  const std::string_view jour = std::string_view(t).substr(0, a);
  const std::string_view mois = std::string_view(t).substr(a + 1, b - a - 1);
  const std::string_view annee = std::string_view(t).substr(b + 1);
  if ((annee.size() != 2 && annee.size() != 4) || !Chiffres(annee) || !Chiffres(jour) ||
      !Chiffres(mois) || jour.size() > 2 || mois.size() > 2) {
    return zone;
  }
  const std::string siecle = annee.size() == 4 ? "" : annee < std::string_view("50") ? "20" : "19";
  return DateService().ComposeDate(std::string(jour), std::string(mois),
                                   siecle + std::string(annee));
}

}  // namespace

std::string BlanchitControles(std::string_view texte) {
  std::string r(texte);
  for (char& c : r) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
  }
  return r;
}

bool EstDateTamp(std::string_view texte) {
  if (texte.size() != 10 || texte[2] != '/' || texte[5] != '/') return false;
  if (!Chiffres(texte.substr(0, 2)) || !Chiffres(texte.substr(3, 2)) ||
      !Chiffres(texte.substr(6, 4))) {
    return false;
  }
  return DateService().DateValide(std::string(texte));
}

TampLigne LireLigneTamp(std::string_view ligne, std::int32_t numero) {
  TampLigne r;
  r.numero = numero;
  r.texte = std::string(ligne);
  if (EstFinTamp(ligne)) {
    r.genre = TampGenre::Fin;
    return r;
  }
  std::string l(ligne.substr(0, kTampLongDonnee));
  l.resize(kTampLongDonnee, ' ');
  auto zone = [&l](TampZone z) {
    const TampPlace p = Place(z);
    return l.substr(static_cast<std::size_t>(p.pos - 1), static_cast<std::size_t>(p.width));
  };
  r.journal = zone(TampZone::Journal);
  r.date = ElargitAnnee(zone(TampZone::Date));
  r.colonne = FitRight(Trim(zone(TampZone::Colonne)), 2);
  r.compte = zone(TampZone::Compte);
  r.nomCompte = BlanchitControles(zone(TampZone::NomCompte));
  r.nature = zone(TampZone::Nature);
  r.piece1 = zone(TampZone::Piece1);
  r.piece2 = zone(TampZone::Piece2);
  r.libelle = BlanchitControles(zone(TampZone::Libelle));
  r.sens = zone(TampZone::Sens);
  r.montantTexte = zone(TampZone::Montant);
  r.analytique = zone(TampZone::Analytique);
  r.titreAnalytique = BlanchitControles(zone(TampZone::TitreAnalytique));
  r.echeance = ElargitAnnee(zone(TampZone::Echeance));
  r.dateLettrage = zone(TampZone::DateLettrage);
  r.marquePartiel = zone(TampZone::MarquePartiel);

  if (ligne.size() > static_cast<std::size_t>(kTampLongDonnee)) {
    r.defauts.push_back(
        {"Ligne Trop Longue", std::to_string(ligne.size()), TampFaute::LigneTropLongue});
  }
  if (r.sens == "L") {
    r.genre = TampGenre::Suite;
    return r;
  }
  r.genre = TampGenre::Mouvement;
  if (!EstDateTamp(r.date)) r.defauts.push_back({"Date Incorrecte", r.date, TampFaute::Date});
  if (!KyNbCh::FRD(r.echeance).empty() && !EstDateTamp(r.echeance)) {
    r.defauts.push_back({"Date Echéance/Valeur Incorrecte"_cp, r.echeance, TampFaute::Echeance});
  }
  if (!KyNbCh::FRD(r.dateLettrage).empty() && !EstDateTamp(r.dateLettrage)) {
    r.defauts.push_back({"Date de Lettrage Incorrecte", r.dateLettrage, TampFaute::DateLettrage});
  }
  if (r.sens != "D" && r.sens != "C")
    r.defauts.push_back({"Code Mouvement Incorrect", r.sens, TampFaute::Sens});
  std::int64_t centimes = 0;
  const LectureMontant lu = LitCentimes(r.montantTexte, centimes, FormeMontant::Fichier);
  if (lu == LectureMontant::TropGrand) {
    // Beyond the bound of every amount: refused here, so that nothing posts what a listing or
    // a trace could not show.
    r.defauts.push_back({MessageMontantTropGrand(), r.montantTexte, TampFaute::MontantTropGrand});
  } else if (lu != LectureMontant::Ok || centimes == 0) {
    r.defauts.push_back({"Montant Nul ou Incorrect", r.montantTexte, TampFaute::Montant});
  } else {
    r.montant = DeCentimes(centimes);
  }
  return r;
}

// ---- LecteurTamp ----------------------------------------------------------------------------

LecteurTamp::~LecteurTamp() { Ferme(); }

bool LecteurTamp::Ouvre(const std::string& chemin) {
  Ferme();
  numero_ = 0;
  finVue_ = false;
  canal_ = RecordFileService().OuvSeqI(chemin);
  return canal_ != 0;
}

bool LecteurTamp::Suivante(TampLigne& ligne) {
  RecordFileService rf;
  if (canal_ == 0 || finVue_ || rf.FinFichSeq(canal_)) return false;
  std::string texte;
  rf.LireFichSeq(canal_, texte);
  ligne = LireLigneTamp(texte, ++numero_);
  if (ligne.genre == TampGenre::Fin) finVue_ = true;
  return true;
}

void LecteurTamp::Ferme() {
  if (canal_ != 0) {
    RecordFileService().CloDonnee(canal_);
    canal_ = 0;
  }
}

}  // namespace ky
