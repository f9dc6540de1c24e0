// The entry screens of the VAT codes and of the service tariffs, each followed by its listing.
// Both keep the values of the last code shown for the next new code, and write a changed
// record in place, so that a stop at any moment leaves it as it was or as it was saved.
#include <cstdlib>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/letters/fees/fees.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

constexpr char kSansAnalytique[] = "  ";  // an internal analytic code is binary: none is 2 blanks

double Val(const std::string& s) { return std::strtod(Trim(s).c_str(), nullptr); }

// The account's record read by its number: true for an account of the chart that is not a
// title account, its name in nom.
bool CompteImputable(CgData& d, const std::string& compte, std::string& nom) {
  if (Trim(compte).empty()) return false;
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Pc), FitLeft(Trim(compte), 10), d.NF(CgFile::Pc), trouve);
  if (!trouve || d.buf.CPTIT == "O") return false;
  nom = TrimEnd(d.buf.NOMPC);
  return true;
}

// Why CompteImputable refused `compte` (read again).
std::string MotifCompte(CgData& d, const std::string& compte) {
  if (Trim(compte).empty()) return "No de Compte Obligatoire";
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Pc), FitLeft(Trim(compte), 10), d.NF(CgFile::Pc), trouve);
  if (!trouve) return "Compte " + Trim(compte) + " Inconnu au Plan Comptable";
  return "Compte " + Trim(compte) + " : Compte de Titre, un Compte Mouvementable Attendu";
}

bool Quitte(KyDec& kd, std::int16_t tr) { return EstAbandon(tr) || kd.AbandonSaisie(); }

// The record of key `cle` in the index: its number, 0 when it is not there (its fields are
// then those of the file's buffers as they were).
std::int32_t Cherche(CgData& d, CgIndex i, CgFile f, const std::string& cle) {
  bool trouve = false;
  KyBa().LectCle(d.NBa(i), cle, d.NF(f), trouve);
  return trouve ? RecordFileService().LocFich(d.NF(f)) : 0;
}

// The confirmation of a deletion asked at the caret: Yes ended by Enter.
bool ConfirmeSuppression(KyDec& kd, KySaisie& s) {
  bool oui = false;
  std::int16_t tr = 0;
  s.SaiLON(oui, tr, "B");
  return oui && tr == kd.CR();
}

// ---- VAT codes ------------------------------------------------------------------------------

const char* const kChampsTva =
    "[@COL1,[CODTVA,CODE TVA,A,6],[NOMTVA,INTITULE DE LA TVA,A,30],[TAUXTVA,TAUX DE TVA,N6,10],"
    "[CPTVA,NO DE COMPTE DE TVA,A,10]]";
const char* const kCadreTva =
    "[MS,1,[[CODTVA,CODE TVA,A,6,G],[NOMTVA,INTITULE DE LA TVA,A,30,G],"
    "[TAUXTVA,TAUX DE TVA,A,10,D],[CPTVA,NO DE COMPTE,A,10,G]],[]]";

void EditionTva(CgData& d) {
  KyDec kd;
  KyBa ba;
  KyImp imp;
  const std::int16_t nba = d.NBa(CgIndex::Tva), nf = d.NF(CgFile::Tva);
  bool trouve = false;
  std::string cle;
  ba.PremCle(nba, nf, trouve, cle);
  if (!trouve) return;
  kd.NCE() = "EDITION DES TVA";
  imp.OuvEdt(0, 0, 0, kd.NCE(), {.NumPage = true});
  imp.EdtDeb();
  imp.EdTitre(kd.NCE(), "G", true);
  imp.CadrEdt(kCadreTva);
  bool interrompue = kd.Abandon();
  while (trouve && !interrompue) {
    imp.ACol("CODTVA", TrimEnd(d.buf.CODTVA), "@", false, 0, true, false);
    imp.ACol("NOMTVA", TrimEnd(d.buf.NOMTVA), "@", false, 0, true, false);
    imp.ACol("TAUXTVA", TrimEnd(d.buf.TAUXTVA), "@", false, 0, true, false);
    imp.ACol("CPTVA", TrimEnd(d.buf.CPTVA), "@", false, 0, true, false);
    imp.Elc();
    if (kd.Abandon()) {
      interrompue = true;
      break;
    }
    imp.Lvt(1);
    ba.SuivCle(nba, nf, trouve, cle);
  }
  if (!interrompue) imp.EdtFinCadre("[]", true);
  imp.EdtFin(false);
  imp.CloEdt(false);
}

// ---- Tariffs --------------------------------------------------------------------------------

const char* const kChampsTarif =
    "[@COL1,[CODTAR,CODE TARIF,A,10],[NOMTAR1,INTITULE,A,40],[NOMTAR2,INTITULE COMPLEMENTAIRE,A,"
    "40],[MTAR,MONTANT,N2,15],[CPTAR,NO DE COMPTE,A,10],[CAITAR,CODE ANALYTIQUE,A,30],"
    "[CODTVATAR,CODE TVA,A,6]]";
const char* const kCadreTarif =
    "[PS,1,[[CODTAR,CODE TARIF,A,10,G],[NOMTAR,INTITULE,A,40,G],[MTAR,MONTANT,N,15,2,D],"
    "[CPTAR,NO DE COMPTE,A,10,G],[CAITAR,CODE ANALYTIQUE,A,15,G],[CODTVATAR,CODE TVA,A,6,G]],[]]";

// The analytic code of an internal code, "" for none or for a code no longer on file (its
// anomaly recorded): never the code read before.
std::string CodeAnalytique(CgData& d, const std::string& interne) {
  if (interne.size() != 2 || interne == kSansAnalytique) return "";
  return LectCIAna(d, interne, true) ? TrimEnd(d.buf.CACG) : "";
}

void EditionTarif(CgData& d) {
  KyDec kd;
  KyBa ba;
  KyImp imp;
  const std::int16_t nba = d.NBa(CgIndex::Tarif), nf = d.NF(CgFile::Tarif);
  bool trouve = false;
  std::string cle;
  ba.PremCle(nba, nf, trouve, cle);
  if (!trouve) return;
  kd.NCE() = "EDITION DU TARIF DES PRESTATIONS";
  imp.OuvEdt(0, 0, 0, kd.NCE(), {.NumPage = true});
  imp.EdtDeb();
  imp.EdTitre(kd.NCE(), "G", true);
  imp.CadrEdt(kCadreTarif);
  bool interrompue = kd.Abandon();
  const auto col = [&imp](const char* c, const std::string& v) {
    imp.ACol(c, v, "@", false, 0, true, false);
  };
  while (trouve && !interrompue) {
    const std::string nom2 = TrimEnd(d.buf.NOMTAR2);
    col("CODTAR", TrimEnd(d.buf.CODTAR));
    col("NOMTAR", TrimEnd(d.buf.NOMTAR1));
    col("MTAR", Trim(d.buf.MTAR));
    col("CPTAR", TrimEnd(d.buf.CPTAR));
    col("CODTVATAR", TrimEnd(d.buf.CODTVATAR));
    const std::string ana = CodeAnalytique(d, d.buf.CAITAR);
    if (!ana.empty()) col("CAITAR", ana.substr(0, 15));
    imp.Elc();
    interrompue = kd.Abandon();
    if (!interrompue && !nom2.empty()) {
      col("NOMTAR", nom2);
      imp.Elc();
      interrompue = kd.Abandon();
    }
    if (interrompue) break;
    imp.Lvt(1);
    ba.SuivCle(nba, nf, trouve, cle);
  }
  if (!interrompue) imp.EdtFinCadre("[]", true);
  imp.EdtFin(false);
  imp.CloEdt(false);
}

}  // namespace

bool CodeTarifValide(const std::string& code) {
  for (const char c : code) {
    const auto u = static_cast<unsigned char>(c);
    if (c == ',' || c == '[' || c == ']' || u < 32 || u == 127) return false;
  }
  return true;
}

void EnTva(CgData& d, std::string& Code) {
  KyDec kd;
  KySaisie s;
  UpdateNotices notices;
  std::string propose = Code, nom, taux = "0", compte;
  std::int32_t sauve = 0;  // the record saved last, 0: none
  for (;;) {
    s.EffaceEcran(false);
    s.Titre("ENTREE DES TVA - Ecran Initial");
    std::string champs = kChampsTva;
    s.Mates(champs);
    s.MesSD("CODTVA", "B", "Suppression : Confirmez par F6");
    if (sauve != 0) {
      d.Lire(CgFile::Tva, sauve);
      s.MesBasEcran("B", "Enregistrement Précédent "_cp + d.buf.CODTVA);
    }
    std::string code = propose;
    for (bool suivant = false; !suivant;) {
      std::int16_t tr = 0;
      s.Sai("CODTVA", code, tr, false, "[]", "B");
      if (Quitte(kd, tr)) return;
      if (EstRetour(tr)) continue;
      if (Trim(code).empty()) {
        EditionTva(d);
        return;
      }
      const std::string cle = FitLeft(code, 6);
      const std::int32_t e = Cherche(d, CgIndex::Tva, CgFile::Tva, cle);
      if (e != 0) {
        nom = TrimEnd(d.buf.NOMTVA);
        taux = Trim(d.buf.TAUXTVA);
        compte = TrimEnd(d.buf.CPTVA);
        s.ConsDon("NOMTVA", nom);
        s.ConsDon("TAUXTVA", taux);
        s.ConsDon("CPTVA", compte);
        s.MesAD("CODTVA", "I", tr == kd.F6() ? "SUPPRESSION" : "MODIFICATION");
      } else {
        s.MesAD("CODTVA", "B", "Création"_cp);
      }
      if (tr == kd.F6() && e != 0) {
        if (ConfirmeSuppression(kd, s)) {
          d.Supprime(CgFile::Tva, e);
          RecordFileService::FlushWriteBack();
          sauve = 0;
          propose = code;
          nom.clear();
          taux = "0";
          compte.clear();
          suivant = true;
        }
        continue;
      }
      s.MesBasEcran("B", "F1 Enregistrement - Flèche et Page Haut Pour Remontée"_cp);
      // F1 saves from any field, but only a code whose every field holds: the first field at
      // fault is asked again.
      std::string nompc;
      const auto enFaute = [&]() {
        if (Trim(nom).empty()) return 0;
        if (Val(taux) <= 0) return 1;
        if (!CompteImputable(d, compte, nompc)) return 2;
        return -1;
      };
      // Why the field `c` is asked again.
      const auto motif = [&](int c) -> std::string {
        if (c == 0) return "Intitul\xE9 de la TVA Obligatoire";
        if (c == 1) return "Taux de TVA Incorrect : Sup\xE9rieur \xE0 0";
        return MotifCompte(d, compte);
      };
      int champ = 0;
      bool retour = false;
      for (bool enregistre = false; !enregistre && !retour;) {
        std::int16_t t = 0;
        if (champ == 0) {
          s.Sai("NOMTVA", nom, t, false, "[]", "B");
        } else if (champ == 1) {
          s.Sai("TAUXTVA", taux, t, false, "[]", "B");
        } else {
          bool choisi = false;
          std::string trouve;
          SaiPC(d, "CPTVA", compte, false, t, "", false, choisi, trouve);
        }
        if (Quitte(kd, t)) return;
        if (t == kd.PH() || (t == kd.FH() && champ == 0)) {
          retour = true;
        } else if (t == kd.FH()) {
          --champ;
        } else if (t == kd.F1()) {
          const int faute = enFaute();
          if (faute < 0) {
            enregistre = true;
          } else {
            champ = faute;
            s.MotifRefus(motif(champ));
          }
        } else if (champ == 0) {
          if (!Trim(nom).empty()) {
            champ = 1;
          } else {
            s.MotifRefus(motif(0));
          }
        } else if (champ == 1) {
          if (Val(taux) > 0) {
            champ = 2;
          } else {
            s.MotifRefus(motif(1));
          }
        } else if (CompteImputable(d, compte, nompc)) {
          s.MesSD("CPTVA", "B", nompc);
          enregistre = enFaute() < 0;
          if (!enregistre) {
            champ = enFaute();
            s.MotifRefus(motif(champ));
          }
        } else {
          s.MotifRefus(motif(2));
        }
      }
      if (retour) continue;
      d.Blank(CgFile::Tva);
      d.buf.CODTVA = cle;
      d.buf.NOMTVA = FitLeft(Trim(nom), 30);
      d.buf.TAUXTVA = FitLeft(Trim(taux), 10);
      d.buf.CPTVA = FitLeft(Trim(compte), 10);
      sauve = e != 0 ? d.Modifie(CgFile::Tva, e) : d.Cree(CgFile::Tva);
      RecordFileService::FlushWriteBack();
      Code = cle;
      propose.clear();
      nom.clear();
      taux = "0";
      compte.clear();
      suivant = true;
    }
  }
}

namespace {

// The tariff on the screen; its values stay from one code to the next, so that a new code
// starts from those of the code shown last.
struct ValeursTarif {
  std::string nom1, nom2, montant = "0", compte, ana, tva;
  std::string interne = kSansAnalytique;  // the internal analytic code
  bool analytique = false;                // the revenue account takes analytics
};

// The tariff screen laid out, the record saved last named at the bottom.
void EcranTarif(CgData& d, KySaisie& s, std::int32_t sauve) {
  s.EffaceEcran(false);
  s.Titre("ENTREE DU TARIF DES PRESTATIONS");
  std::string champs = kChampsTarif;
  s.Mates(champs);
  s.MesSD("CODTAR", "B", "Suppression : Confirmez par F6");
  if (sauve != 0) {
    d.Lire(CgFile::Tarif, sauve);
    s.MesBasEcran("B", "Enregistrement Précédent "_cp + d.buf.CODTAR);
  }
}

// The tariff in the Tarif buffers taken and shown.
void MontreTarif(CgData& d, KySaisie& s, ValeursTarif& v) {
  v.nom1 = TrimEnd(d.buf.NOMTAR1);
  v.nom2 = TrimEnd(d.buf.NOMTAR2);
  v.montant = Trim(d.buf.MTAR);
  v.compte = TrimEnd(d.buf.CPTAR);
  v.tva = TrimEnd(d.buf.CODTVATAR);
  v.interne = d.buf.CAITAR;
  if (v.interne.size() != 2) v.interne = kSansAnalytique;
  v.ana = CodeAnalytique(d, v.interne);
  s.ConsDon("NOMTAR1", v.nom1);
  s.ConsDon("NOMTAR2", v.nom2);
  s.ConsDon("MTAR", v.montant);
  s.ConsDon("CPTAR", v.compte);
  s.ConsDon("CAITAR", v.ana);
  s.ConsDon("CODTVATAR", v.tva);
}

// The fields after the code, in screen order.
enum ChampTarif { kNom1, kNom2, kMontant, kCompte, kAnalytique, kTva, kFinTarif };

// Field `champ` edited; t the key that ended it.
void EditeChampTarif(CgData& d, KySaisie& s, ValeursTarif& v, int champ, std::int16_t& t) {
  switch (champ) {
    case kNom1:
      s.Sai("NOMTAR1", v.nom1, t, false, "[]", "B");
      break;
    case kNom2:
      s.Sai("NOMTAR2", v.nom2, t, false, "[]", "B");
      break;
    case kMontant:
      s.Sai("MTAR", v.montant, t, false, "[]", "B");
      break;
    case kCompte: {
      bool choisi = false;
      std::string trouve;
      SaiPC(d, "CPTAR", v.compte, false, t, "", false, choisi, trouve);
      break;
    }
    case kAnalytique:
      s.MesSD("CAITAR", "N", "F8 Choix Par Consultation");
      s.Sai("CAITAR", v.ana, t, false, "[]", "B");
      break;
    default:
      s.MesSD("CODTVATAR", "N", "Rien si non Soumis à la TVA"_cp);
      s.Sai("CODTVATAR", v.tva, t, false, "[]", "B");
      break;
  }
}

// The analytic code checked (F8: chosen in the list first): only a code that may be put on
// entry lines. False when refused.
bool ControleAnalytiqueTarif(CgData& d, KySaisie& s, ValeursTarif& v, std::int16_t t) {
  if (t == KyDec().F8()) {
    const std::string choisi = ChoixCodeAna(d, false);
    if (choisi.empty()) return false;
    v.ana = TrimEnd(choisi);
    s.ConsDon("CAITAR", v.ana);
  }
  if (Trim(v.ana).empty()) {
    s.MotifRefus("Code Analytique Obligatoire : le Compte est Analysable (F8 Choix)");
    return false;
  }
  if (!LectCAna(d, Trim(v.ana), false)) {
    s.MotifRefus("Code Analytique " + Trim(v.ana) + " Inconnu (F8 Choix)");
    return false;
  }
  if (d.buf.CAM == "N") {
    s.MotifRefus("Code Analytique " + Trim(v.ana) +
                 " Non Mouvementable : un Code de Saisie Attendu (F8 Choix)");
    return false;
  }
  s.MesSD("CAITAR", "B", TrimEnd(d.buf.NACG));
  v.interne = d.buf.CAICG;
  return true;
}

// Field `champ` accepted with key t: its check; returns the field asked next (itself when
// refused, kFinTarif when the tariff is whole).
int ControleChampTarif(CgData& d, KySaisie& s, ValeursTarif& v, int champ, std::int16_t t) {
  switch (champ) {
    case kNom1:
      if (!Trim(v.nom1).empty()) return kNom2;
      s.MotifRefus("Intitul\xE9 Obligatoire");
      return champ;
    case kNom2:
    case kMontant:
      return champ + 1;
    case kCompte: {
      std::string nompc;
      if (!CompteImputable(d, v.compte, nompc)) {
        s.MotifRefus(MotifCompte(d, v.compte));
        return champ;
      }
      s.MesSD("CPTAR", "B", nompc);
      v.analytique = d.buf.CPTANA == "O";
      if (v.analytique) return kAnalytique;
      v.ana.clear();
      v.interne = kSansAnalytique;
      s.ConsDon("CAITAR", v.ana);
      return kTva;
    }
    case kAnalytique:
      return ControleAnalytiqueTarif(d, s, v, t) ? kTva : champ;
    default: {
      const std::string c = Trim(v.tva);
      if (!c.empty()) {
        if (Cherche(d, CgIndex::Tva, CgFile::Tva, FitLeft(c, 6)) == 0) {
          s.MotifRefus("Code TVA " + c + " Inconnu (Raccourci TVA) ou Rien");
          return champ;
        }
        s.MesSD("CODTVATAR", "N", TrimEnd(d.buf.NOMTVA) + " " + TrimEnd(d.buf.TAUXTVA) + "%");
      }
      return kFinTarif;
    }
  }
}

enum class FinTarif { Entier, Retour, Sortie };

// The fields of the tariff after its code, until it is whole; Up on the first field or Page Up
// goes back to the code.
FinTarif SaisitTarif(CgData& d, KySaisie& s, ValeursTarif& v) {
  KyDec kd;
  v.analytique = false;
  int champ = kNom1;
  while (champ != kFinTarif) {
    std::int16_t t = 0;
    EditeChampTarif(d, s, v, champ, t);
    if (Quitte(kd, t)) return FinTarif::Sortie;
    if (t == kd.PH() || (t == kd.FH() && champ == kNom1)) return FinTarif::Retour;
    if (t == kd.FH()) {
      // From the VAT code, back to the analytic code only when the account takes one.
      champ = champ == kTva && !v.analytique ? kCompte : champ - 1;
      continue;
    }
    champ = ControleChampTarif(d, s, v, champ, t);
  }
  return FinTarif::Entier;
}

// The tariff written: record e rewritten in place, or a new one; its record number.
std::int32_t EnregistreTarif(CgData& d, const std::string& cle, const ValeursTarif& v,
                             std::int32_t e) {
  d.Blank(CgFile::Tarif);
  d.buf.CODTAR = cle;
  d.buf.NOMTAR1 = FitLeft(v.nom1, 40);
  d.buf.NOMTAR2 = FitLeft(v.nom2, 40);
  d.buf.MTAR = FitLeft(Trim(v.montant), 15);
  d.buf.CPTAR = FitLeft(Trim(v.compte), 10);
  d.buf.CAITAR = v.analytique ? v.interne : std::string(kSansAnalytique);
  d.buf.CODTVATAR = FitLeft(Trim(v.tva), 6);
  const std::int32_t sauve = e != 0 ? d.Modifie(CgFile::Tarif, e) : d.Cree(CgFile::Tarif);
  RecordFileService::FlushWriteBack();
  return sauve;
}

}  // namespace

void EnTarif(CgData& d, std::string& Code) {
  KyDec kd;
  KySaisie s;
  UpdateNotices notices;
  std::string propose = Code;
  ValeursTarif v;
  std::int32_t sauve = 0;
  for (;;) {
    EcranTarif(d, s, sauve);
    std::string code = propose;
    for (bool suivant = false; !suivant;) {
      std::int16_t tr = 0;
      s.Sai("CODTAR", code, tr, false, "[]", "B");
      if (Quitte(kd, tr)) return;
      if (EstRetour(tr)) continue;
      if (Trim(code).empty()) {
        EditionTarif(d);
        return;
      }
      if (!CodeTarifValide(code)) {
        // The account tariff lists could not hold it.
        s.MesSD("CODTAR", "I", "Caractères , [ ] Interdits dans un Code Tarif"_cp);
        continue;
      }
      s.MesSD("CODTAR", "B", "Suppression : Confirmez par F6");
      const std::string cle = FitLeft(code, 10);
      const std::int32_t e = Cherche(d, CgIndex::Tarif, CgFile::Tarif, cle);
      if (e != 0) {
        MontreTarif(d, s, v);
        s.MesAD("CODTAR", "I", tr == kd.F6() ? "SUPPRESSION" : "MODIFICATION");
      } else {
        s.MesAD("CODTAR", "B", "Création"_cp);
      }
      if (tr == kd.F6() && e != 0) {
        if (ConfirmeSuppression(kd, s)) {
          d.Supprime(CgFile::Tarif, e);
          RecordFileService::FlushWriteBack();
          sauve = 0;
          propose = code;
          v.nom1.clear();
          v.nom2.clear();
          v.montant = "0";
          suivant = true;
        }
        continue;
      }
      s.MesBasEcran("B", "Flèche et Page Haut Pour Remontée"_cp);
      const FinTarif fin = SaisitTarif(d, s, v);
      if (fin == FinTarif::Sortie) return;
      if (fin == FinTarif::Retour) continue;
      sauve = EnregistreTarif(d, cle, v, e);
      Code = cle;
      propose.clear();
      v.nom1.clear();
      v.nom2.clear();
      v.montant = "0";
      suivant = true;
    }
  }
}

}  // namespace ky
