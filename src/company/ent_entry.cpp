// The company entry screen: creation, modification and deletion of a company record with its
// exercise dates, entry blocking date and password. A refused value is simply edited again; a
// conflict with stored data (a name used by another company, a company in use elsewhere) gets a
// message. Up, Page Up and an abandon leave every field, the password fields included, without
// accepting what was typed.
#include <filesystem>
#include <system_error>

#include "company/EcranEnt.h"
#include "company/KyEnt.h"
#include "company/ent_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

const std::string kChamps =
    "[[CODE,CODE ENTREPRISE,A,2],[NOM,NOM DE L'ENTREPRISE,A,25],"
    "[DD,DATE DE DEBUT DE L'EXERCICE,D],[DF,DATE DE FIN   DE L'EXERCICE,D,,ML],"
    "[DC,DATE DE BLOCAGE EN SAISIE,D],[MPEnt,ANCIEN MOT DE PASSE,A,4],"
    "[MP,NOUVEAU MOT DE PASSE,A,4]]";

const std::string& kAideDebut = "F7 Exercice d'une autre Durée que 12 Mois"_cp;
const std::string kMotRefuse = "Mot de Passe Incorrect";
const std::string kMotSuppression = "Mot de Passe de l'Entreprise à Supprimer"_cp;
const std::string kRefusFin = "Fin d'Exercice : Dernier Jour d'un Mois, 24 Mois au Plus";

enum class Etape {
  Ecran,
  Code,
  Nom,
  Debut,
  Fin,
  Blocage,
  Ancien,
  Nouveau,
  MotSuppression,
  Suppression,
  Sortie  // the screen left
};

// What the screen keeps while it is open.
struct Fiche {
  std::string code, nom, debut, fin, bloc, mp;
  std::string debut_lu, fin_lu;  // the exercise as stored
  std::string f1, f2, f3;        // the further values, written back as they were read
  std::string empreinte;         // the stored password check value
  std::int32_t no_enr = 0;       // record of the company found, 0 for a new one
  bool existe = false;
  std::int32_t der_dc = 0;  // day number of the blocking date before it is edited
};

// The further values of a stored company: the screen does not show them and writes them back
// unchanged.
void ValeursAnnexes(const std::string& code, Fiche& f) {
  for (const CompanyRecord& r : SystemFileService().Entreprises()) {
    if (r.code == code) {
      f.f1 = r.further1;
      f.f2 = r.further2;
      f.f3 = r.further3;
      return;
    }
  }
}

// The folder of a company being created holds files: "OUI" keeps them for the new company,
// "NON" moves the folder aside (and says where). False, with nothing moved, when the question is
// left otherwise than by Enter.
bool FichiersTrouves(EcranEnt& e, const std::string& code) {
  KyDec kd;
  e.AfficheCentre(e.NbLigne() - 2, "I",
                  "Le Dossier de ce Code contient des Fichiers : les Reprendre ?", true);
  bool oui = false;
  std::int16_t t = 0;
  e.SaiLON(oui, t, "B");
  e.AfficheCentre(e.NbLigne() - 2, "I", "", true);
  if (t != kd.CR()) return false;
  if (oui) return true;
  try {
    const std::string ailleurs = ent::MetDossierDeCote(code);
    ent::Dire("Information", "Création d'une Entreprise"_cp,
              "Les Fichiers trouvés pour le Code @"_cp + code + "@ sont mis de côté dans @"_cp +
                  ailleurs + "@");
  } catch (const KyError& err) {
    ent::Dire("Probleme", "Création d'une Entreprise"_cp, err.Description());
    return false;
  }
  return true;
}

// What the screen keeps from one save to the next: the record saved last, named on the bottom
// line of the next screen, and whether that save made its company the current one.
struct Precedent {
  std::int32_t no = 0;
  bool devenue_courante = false;
};

// The screen drawn afresh, the bottom line naming the record saved last.
Etape Dessine(EcranEnt& e, Fiche& f, Precedent& prec) {
  KyDec kd;
  e.EffaceEcran();
  e.Titre("ENTREE DES ENTREPRISES");
  e.Mates(kChamps);
  e.MesSD("DC", "N", "Date d'Arrêté des Ecritures en Saisie"_cp, false);
  e.MesSD("DD", "N", kAideDebut, false);
  e.MesSD("CODE", "B", "Suppression : Confirmez par F6 - F8 Consultation", false);
  if (prec.no != 0 && SystemFileService().LireEntNo(prec.no)) {
    e.MesBasEcran("B", "Enregistrement Précédent "_cp + kd.CodeEnt() + ":" + kd.NomEnt());
    if (prec.devenue_courante) {
      e.AfficheCentre(e.NbLigne() - 4, "I",
                      "L'Entreprise " + kd.CodeEnt() + " " + std::string(KyNbCh::FRD(kd.NomEnt())) +
                          " est maintenant l'Entreprise en Cours",
                      true);
    }
  }
  prec.devenue_courante = false;
  f.code.clear();
  return Etape::Code;
}

// The record of company `code` put in `f`: the stored one (the shared context has just loaded
// it) or the proposals for a new one.
void FicheDuCode(const std::string& code, bool existe, std::int32_t no_enr, Fiche& f) {
  KyDec kd;
  f.existe = existe;
  if (existe) {
    f.no_enr = no_enr;
    f.nom = kd.NomEnt();
    f.debut = kd.DateDebExer();
    f.fin = kd.DateFinExer();
    f.bloc = kd.DateCloExer();
    f.debut_lu = f.debut;
    f.fin_lu = f.fin;
    f.empreinte = kd.MPEntreprise();
    ValeursAnnexes(code, f);
  } else {
    f.no_enr = 0;
    f.nom.clear();
    f.debut = KyEnt::DebutPropose(kd.Dat());
    f.fin.clear();
    f.bloc.clear();
    f.debut_lu.clear();
    f.fin_lu.clear();
    f.empreinte.clear();
    f.f1 = "N";
    f.f2 = "F";
    f.f3 = "1";
  }
}

// The code typed (or chosen with F8), the record read or proposed, and the mode shown. F6 on a
// stored company asks for the deletion.
Etape SaisieCode(EcranEnt& e, Fiche& f, std::int16_t& tr) {
  KyDec kd;
  e.Sai("CODE", f.code, tr, "B");
  if (tr == kd.F8()) {
    const std::string choisi = e.ConsEnt();
    if (choisi.empty()) return Etape::Code;
    f.code = choisi;
    e.ConsDon("CODE", f.code);
  }
  if (EstSortie(tr) || KyEnt::CodeSansFin(f.code).empty()) return Etape::Sortie;
  const std::string code = KyEnt::CodeSaisi(f.code);
  if (code.empty()) return Etape::Code;  // edited again, without a message
  f.code = code;
  e.ConsDon("CODE", f.code);
  const bool f6 = tr == kd.F6();
  SystemFileService sf;
  const bool existe = sf.ExisteEnt(code);
  FicheDuCode(code, existe, existe ? sf.NoEnrEnt() : 0, f);
  e.ConsDon("NOM", f.nom);
  e.ConsDon("DD", f.debut);
  e.ConsDon("DF", f.fin);
  e.ConsDon("DC", f.bloc);
  if (f.existe) {
    e.MesAD("CODE", "I", f6 ? "SUPPRESSION" : "MODIFICATION");
  } else {
    e.MesAD("CODE", "B", "Création"_cp);
  }
  if (!f6 || !f.existe) return Etape::Nom;
  bool oui = false;
  std::int16_t t = 0;
  e.SaiLON(oui, t, "B");
  f.mp.clear();
  if (t != kd.CR() || !oui) return Etape::Code;
  // A protected company goes only with its password, as for a modification.
  return f.empreinte.empty() ? Etape::Suppression : Etape::MotSuppression;
}

Etape SaisieNom(KyEnt& ent, EcranEnt& e, Fiche& f, std::int16_t& tr) {
  e.Sai("NOM", f.nom, tr, "B");
  if (EstSortie(tr)) {
    e.MesSR("NOM", "B", "", false, false);  // a refusal of the name stays behind no more
    return Etape::Code;
  }
  if (KyNbCh::FRD(f.nom).size() < 3) return Etape::Nom;
  const std::string autre = ent.NomPrisPar(f.nom, f.code);
  if (!autre.empty()) {
    e.MesSR("NOM", "B", "Nom déjà Existant sous le Code "_cp + autre, false, false);
    return Etape::Nom;
  }
  e.MesSR("NOM", "B", "", false, false);
  return Etape::Debut;
}

Etape SaisieDebut(EcranEnt& e, Fiche& f, std::int16_t& tr) {
  KyDec kd;
  std::int32_t o = 0;
  e.SaiD("DD", f.debut, tr, o, "B");
  if (tr == kd.FH()) return Etape::Nom;
  if (EstSortie(tr)) return Etape::Code;
  if (!KyEnt::DebutValide(f.debut)) return Etape::Debut;
  // Twelve months, unless the stored exercise of another length keeps its start.
  const bool garde = f.existe && f.debut == f.debut_lu && KyEnt::FinValide(f.debut, f.fin_lu);
  f.fin = garde ? f.fin_lu : KyEnt::FinExercice(f.debut);
  e.ConsDon("DF", f.fin);
  if (!f.existe) {
    f.bloc = KyEnt::BlocageInitial(f.debut);
    e.ConsDon("DC", f.bloc);
  }
  f.der_dc = DateService().DateTexteNo(f.bloc);
  // F7: an exercise of another length, its end typed.
  return tr == kd.F7() ? Etape::Fin : Etape::Blocage;
}

Etape SaisieFin(EcranEnt& e, Fiche& f, std::int16_t& tr) {
  KyDec kd;
  // The end shares the start's line: its refusal takes the place of the start's hint.
  std::int32_t o = 0;
  e.SaiD("DF", f.fin, tr, o, "B");
  if (EstSortie(tr) && tr != kd.FH()) return Etape::Code;
  if (tr != kd.FH() && !KyEnt::FinValide(f.debut, f.fin)) {
    e.MesSD("DD", "I", kRefusFin, true);
    return Etape::Fin;
  }
  e.MesSD("DD", "N", kAideDebut, true);
  return tr == kd.FH() ? Etape::Debut : Etape::Blocage;
}

Etape SaisieBlocage(EcranEnt& e, Fiche& f, std::int16_t& tr) {
  KyDec kd;
  DateService ds;
  std::int32_t o = 0;
  e.SaiD("DC", f.bloc, tr, o, "B");
  if (tr == kd.FH()) return Etape::Debut;
  if (EstSortie(tr)) return Etape::Code;
  // The blocking date moves back only with F7.
  if (tr != kd.F7() && ds.DateTexteNo(f.bloc) < f.der_dc) return Etape::Blocage;
  // It never lies after the end of the exercise: that would block the next one.
  if (ds.DateTexteNo(f.bloc) > ds.DateTexteNo(f.fin)) {
    e.MesSR("DC", "I", "Date de Blocage Postérieure à la Fin de l'Exercice "_cp + f.fin, false,
            false);
    return Etape::Blocage;
  }
  e.MesSD("DC", "N", "Date d'Arrêté des Ecritures en Saisie"_cp, false);
  f.mp.clear();
  return Etape::Ancien;
}

Etape SaisieAncien(EcranEnt& e, Fiche& f, std::int16_t& tr) {
  KyDec kd;
  e.SaisDon("MPEnt", f.mp, tr, "I", "B");
  KyNbCh::MinMaj(f.mp);
  const bool ok = !f.existe || KyEnt::MotDePasseAccepte(f.empreinte, f.mp);
  Etape etape = Etape::Ancien;
  if (tr == kd.FH()) {
    f.mp.clear();
    etape = Etape::Blocage;
  } else if (EstSortie(tr)) {
    f.mp.clear();
    etape = Etape::Code;
  } else if (ok) {
    etape = Etape::Nouveau;
  }
  // A wrong password is asked again, saying so; the word goes with the field.
  e.MesSR("MPEnt", "I", etape == Etape::Ancien ? kMotRefuse : "", false, false);
  return etape;
}

// The record written, the company's marker held meanwhile. The company saved becomes the current
// one, unless another company is in use on this workstation.
Etape Enregistre(KyEnt& ent, EcranEnt& e, Fiche& f, Precedent& prec) {
  KyDec kd;
  SystemFileService sf;
  // A company in use on another workstation is not written over; taken first, it cannot be
  // taken elsewhere while it is written.
  const bool tenue = ent::MarqueurTenu(f.code);
  if (!ent::ReserveMarqueur(f.code)) return Etape::Code;
  // A new company never silently takes over the files left in its folder by a company once
  // deleted on the same code: the user keeps them or has them moved aside.
  if (!f.existe && ent::DossierAvecFichiers(f.code) && !FichiersTrouves(e, f.code)) {
    if (!tenue) ent::LibereMarqueur(f.code);
    f.mp.clear();
    return Etape::Code;
  }
  try {
    if (f.existe) sf.SupEnt(f.no_enr);
    sf.EcrireEnt(f.code, f.nom, f.f1, f.debut, f.fin, f.bloc, f.mp, f.f2, f.f3);
  } catch (...) {
    if (!tenue) ent::LibereMarqueur(f.code);
    throw;
  }
  f.mp.clear();
  prec.no = sf.NoEnrEnt();
  const std::string avant = KyEnt::CodeSansFin(kd.Cp());
  // Another company changed (its dates, its password) while this workstation works on a
  // company: the company in use stays the current one.
  if (f.existe && avant != f.code && KyEnt::CodeValide(avant) && sf.ExisteEnt(avant)) {
    if (!tenue) ent::LibereMarqueur(f.code);
    sf.ActualiseEnt();
    return Etape::Ecran;
  }
  if (!ent.Blocage(f.code, true)) return Etape::Code;
  // The company saved is now the one this run works on: the screen says so, above the bottom
  // line that names the record saved.
  prec.devenue_courante = avant != f.code;
  sf.ActualiseEnt();
  ent::CreatRepAppl();
  return Etape::Ecran;
}

Etape SaisieNouveau(KyEnt& ent, EcranEnt& e, Fiche& f, std::int16_t& tr, Precedent& prec) {
  KyDec kd;
  e.SaisDon("MP", f.mp, tr, "I", "B");
  KyNbCh::MinMaj(f.mp);
  if (tr == kd.FH()) {
    f.mp.clear();
    return Etape::Ancien;
  }
  if (EstSortie(tr)) {
    f.mp.clear();
    return Etape::Code;
  }
  return Enregistre(ent, e, f, prec);
}

Etape SaisieMotSuppression(EcranEnt& e, Fiche& f, std::int16_t& tr) {
  if (f.mp.empty()) e.MesSR("MPEnt", "B", kMotSuppression, false, false);
  e.SaisDon("MPEnt", f.mp, tr, "I", "B");
  KyNbCh::MinMaj(f.mp);
  const bool ok = KyEnt::MotDePasseAccepte(f.empreinte, f.mp);
  Etape etape = Etape::MotSuppression;
  if (EstSortie(tr)) {
    etape = Etape::Code;
  } else if (ok) {
    etape = Etape::Suppression;
  }
  if (etape != Etape::MotSuppression) {
    f.mp.clear();
    e.ConsDon("MPEnt", f.mp);
    e.MesSR("MPEnt", "B", "", false, false);
  } else {
    e.MesSR("MPEnt", "I", kMotRefuse, false, false);
  }
  return etape;  // a wrong password is asked again
}

Etape Supprime(EcranEnt& e, const Fiche& f, Precedent& prec) {
  KyDec kd;
  SystemFileService sf;
  // Neither the record nor the files of a company in use elsewhere are removed; its marker is
  // taken for the time of the removal, so that no workstation takes it meanwhile.
  if (!ent::ReserveMarqueur(f.code)) return Etape::Code;
  sf.SupEnt(f.no_enr);
  sf.SynchroSysteme();  // the record goes now, before the question on the files
  prec.no = 0;
  RecordFileService rf;
  const std::string dossier = ent::DossierEnt(f.code);
  if (rf.ExisteRep(dossier)) {
    e.AfficheCentre(e.NbLigne() - 2, "I",
                    "Voulez vous Supprimer Tous les Fichiers de cette Entreprise", true);
    bool oui = false;
    std::int16_t t = 0;
    e.SaiLON(oui, t, "B");
    if (t == kd.CR() && oui) rf.SupRep(dossier);
  }
  // The marker goes with the record. The company deleted was perhaps this workstation's: then
  // there is none, and the title no longer names it.
  ent::LibereMarqueur(f.code);
  if (KyEnt::CodeSansFin(kd.Cp()) == f.code) kd.Cp().clear();
  KyEnt::EntrepriseAChoisir();
  return Etape::Ecran;
}

}  // namespace

void KyEnt::EntEnt() { EntEnt(*NouvelEcranSaisie()); }

void KyEnt::EntEnt(EcranEnt& e) {
  HelpTopic aide("ENTREPRISE");
  EntrepriseACreer();
  Precedent prec;
  Fiche f;
  std::int16_t tr = 0;
  Etape etape = Etape::Ecran;
  while (etape != Etape::Sortie) {
    switch (etape) {
      case Etape::Ecran:
        etape = Dessine(e, f, prec);
        break;
      case Etape::Code:
        etape = SaisieCode(e, f, tr);
        break;
      case Etape::Nom:
        etape = SaisieNom(*this, e, f, tr);
        break;
      case Etape::Debut:
        etape = SaisieDebut(e, f, tr);
        break;
      case Etape::Fin:
        etape = SaisieFin(e, f, tr);
        break;
      case Etape::Blocage:
        etape = SaisieBlocage(e, f, tr);
        break;
      case Etape::Ancien:
        etape = SaisieAncien(e, f, tr);
        break;
      case Etape::Nouveau:
        etape = SaisieNouveau(*this, e, f, tr, prec);
        break;
      case Etape::MotSuppression:
        etape = SaisieMotSuppression(e, f, tr);
        break;
      case Etape::Suppression:
        etape = Supprime(e, f, prec);
        break;
      case Etape::Sortie:
        break;
    }
  }
}

}  // namespace ky
