// The parameter screen "ENTREE DES PARAMETRES DE L'ENTREPRISE": the record of the current company
// is created or modified field by field; the record reaches the file only when the last field is
// left forward, as one keyed creation or one in-place modification.
#include <array>
#include <utility>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "platform/base/text_fit.h"
#include "platform/base/value.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

bool Blank(const std::string& v) { return TrimEndView(v).empty(); }

std::function<void(CgData&)>& Listing() {
  static std::function<void(CgData&)> listing;
  return listing;
}

const std::string& Description() {
  static const std::string list =
      "[[CEPARCG,CODE ENTREPRISE,A,2],[ANA,VOULEZ VOUS GERER L'ANALYTIQUE,B],"
      "[BUD,VOULEZ VOUS GERER LES BUDGETS,B],[FICPARBIL,FICHIER PARAMETRE DU BILAN,A,12],"
      "[REGASS,REGIME ASSOCIATIF,B],[MONNAIECG,CODE MONNAIE DES MONTANTS,A,6],"
      "[LetPiece,Autoriser le Lettrage Par No de Pièces,B],"
      "[LetEchVal,Autoriser le Lettrage Par Date Echéance/Valeur,B,,S1],"
      "[LetSoldeNul,Autoriser le Lettrage Par Solde Nul,B,,S1],"
      "[LetMtIdent,Autoriser le Lettrage Par Rapprochement de Montants Identiques,B,,S1],"
      "[LetMtEgalSolde,Autoriser le Lettrage Par Montant Egal à un Solde,B,,S1]]"_cp;
  return list;
}

const std::string& Aide() {
  static const std::string help =
      "[Fichier Paramètre du Bilan :,"
      "Tapez BILAN.DAT Pour une Entreprise respectant le PCG82,"
      "Tapez BILAN.GA  Si vous êtes un Golf Associatif,"
      "Tapez BILAN.GC  Si vous êtes un Golf Commercial]"_cp;
  return help;
}

// The edited fields in order, each with its working value.
std::array<std::pair<const char*, std::string ParCG::*>, 10> Fields() {
  return {{{"ANA", &ParCG::ANA},
           {"BUD", &ParCG::BUD},
           {"FICPARBIL", &ParCG::FICPARBIL},
           {"REGASS", &ParCG::REGASS},
           {"MONNAIECG", &ParCG::MONNAIECG},
           {"LetPiece", &ParCG::LetPiece},
           {"LetEchVal", &ParCG::LetEchVal},
           {"LetSoldeNul", &ParCG::LetSoldeNul},
           {"LetMtIdent", &ParCG::LetMtIdent},
           {"LetMtEgalSolde", &ParCG::LetMtEgalSolde}}};
}

// The balance-sheet parameter file must exist in the data root or in the system directory. It
// is named, not reached by a path: a name holding a separator is refused, so that no file
// outside those two directories can be chosen.
bool FichierBilanExiste(const std::string& nom) {
  const std::string n(KyNbCh::FRD(nom));
  if (n.empty() || n.find_first_of("/\\") != std::string::npos) return false;
  KyDec kd;
  RecordFileService rf;
  return rf.ExisteFichier(kd.DirFich() + n) || rf.ExisteFichier(kd.DirFichSyst() + n);
}

// The working values into the Parcg buffers, each to its width.
void VersTampons(CgData& d, const std::string& code, const ParCG& v) {
  CgBuffers& b = d.buf;
  b.CEPARCG.Pose(code);
  b.ANA.Pose(v.ANA);
  b.BUD.Pose(v.BUD);
  b.JALPARCG.Pose(v.JALPARCG);
  b.FICPARBIL.Pose(v.FICPARBIL);
  b.REGASS.Pose(v.REGASS);
  b.MONNAIECG.Pose(v.MONNAIECG);
  b.LetPiece.Pose(v.LetPiece);
  b.LetEchVal.Pose(v.LetEchVal);
  b.LetSoldeNul.Pose(v.LetSoldeNul);
  b.LetMtIdent.Pose(v.LetMtIdent);
  b.LetMtEgalSolde.Pose(v.LetMtEgalSolde);
}

}  // namespace

void SetEdtParCG(std::function<void(CgData&)> listing) { Listing() = std::move(listing); }

ParCG ParCGPropose(const CgData& d) {
  const CgBuffers& b = d.buf;
  ParCG v;
  v.ANA = b.ANA;
  v.BUD = b.BUD;
  v.JALPARCG = b.JALPARCG;
  v.FICPARBIL = b.FICPARBIL;
  v.REGASS = b.REGASS;
  v.MONNAIECG = b.MONNAIECG;
  v.LetPiece = b.LetPiece;
  v.LetEchVal = b.LetEchVal;
  v.LetSoldeNul = b.LetSoldeNul;
  v.LetMtIdent = b.LetMtIdent;
  v.LetMtEgalSolde = b.LetMtEgalSolde;
  if (Blank(v.FICPARBIL)) {
    v.FICPARBIL = "BILAN.DAT";
    v.REGASS = "N";
  }
  if (Blank(v.MONNAIECG)) v.MONNAIECG = "E";
  if (Blank(v.LetPiece)) {
    v.LetPiece = v.LetEchVal = v.LetSoldeNul = v.LetMtIdent = v.LetMtEgalSolde = "O";
  }
  return v;
}

// Leaving the screen with changed values: the user confirms that they are dropped. The focus is
// on "Annuler", which goes back to the screen; without a message object the values are dropped.
bool AbandonConfirme() {
  const ObjectRef boite = KyDec().DllMessage();
  if (!boite) return true;
  std::vector<Value> args{
      Value(std::string("Avertissement")), Value(std::string("Paramètres de l'Entreprise"_cp)),
      Value("Les Modifications des Paramètres n'ont pas été Enregistrées. Pour les Abandonner, "
            "tapez Ok ; pour revenir à l'écran, tapez Annuler."_cp),
      Value(std::string("Annuler")), Value(std::int64_t{0})};
  return AsText(CallByName(boite, "Message", args)) == "Ok";
}

bool EntParCG(CgData& d) {
  KyDec kd;
  KySaisie ks;
  RecordFileService rf;
  UpdateNotices notices;
  HelpTopic sujet_aide("PARAMCG");

  // 1. The current company, the proposals of a new record.
  const std::string code = FitLeft(kd.Cp(), CgLargeur::CEPARCG);
  ParCG v;

  // 2. The screen.
  ks.EffaceEcran(false);
  ks.Titre("ENTREE DES PARAMETRES DE L'ENTREPRISE");
  std::string description = Description();
  ks.Mates(description);
  ks.AffSL(2);
  // The help of the balance-sheet file, two lines under the last field: shown only while that
  // file is asked. Drawn once with the layout, which makes the sheet room for it, then on the
  // same lines.
  std::int32_t ligne_aide = 0;
  ks.PosAff(ligne_aide);
  const std::string texte_aide = Aide();
  const auto nb_aide = static_cast<std::int32_t>(BracketListService().NbListe(texte_aide));
  {
    std::string aide = texte_aide;
    ks.AffBloc("N", aide, "S", false, true, false);
  }
  bool aide_montree = true;
  auto montre_aide = [&](bool montrer) {
    if (montrer == aide_montree) return;
    if (montrer) {
      std::string aide = texte_aide;
      ks.AffPos(ligne_aide);
      ks.AffBloc("N", aide, "S", false, false, false);
    } else {
      ks.EffaceLignes(static_cast<std::int16_t>(ligne_aide + 1),
                      static_cast<std::int16_t>(ligne_aide + nb_aide));
    }
    aide_montree = montrer;
  };
  ks.MesSR("REGASS", "N", "OUI Si vous dépendez du régime Associatif - NON Sinon"_cp);
  ks.ConsDon("CEPARCG", code);

  // 3. The record of the company, when there is one: its values, completed, become the working
  // values, journal code included.
  const std::int16_t nf = d.NF(CgFile::Parcg);
  const std::int16_t nba = d.NBa(CgIndex::Parcg);
  bool trouve = false;
  KyBa().LectCle(nba, code, nf, trouve);
  std::int32_t e = 0;
  if (trouve) {
    e = rf.LocFich(nf);
    v = ParCGPropose(d);
    for (const auto& [name, value] : Fields()) ks.ConsDon(name, v.*value);
    ks.MesAD("CEPARCG", "I", "MODIFICATION");
  } else {
    ks.MesAD("CEPARCG", "B", "Création"_cp);
  }
  ks.MesBasEcran("B", "F1 Enregistrement - Flèche et Page Haut Pour Remontée"_cp);

  // 4. The fields. Up goes back one field (and leaves from the first), page up or an abandoned
  // entry leaves; any other key checks the field and goes on. Values changed are dropped only
  // once the user has said so.
  const auto fields = Fields();
  const ParCG depart = v;
  auto abandonne = [&] {
    bool change = false;
    for (const auto& [name, value] : fields) change |= v.*value != depart.*value;
    return !change || AbandonConfirme();
  };
  std::size_t i = 0;
  while (i < fields.size()) {
    const auto& [name, value] = fields[i];
    std::string& val = v.*value;
    const std::string n(name);
    if (n == "MONNAIECG") ks.MesSR("MONNAIECG", "B", "E Compta en €"_cp);
    montre_aide(n == "FICPARBIL");
    std::int16_t tr = 0;
    ks.Sai(name, val, tr, false, "[]", "B");
    if (EstAbandon(tr)) return false;
    if (tr == kd.PH() || (tr == kd.FH() && i == 0)) {
      if (abandonne()) return false;
      continue;  // back to the field that was left
    }
    if (tr == kd.FH()) {
      --i;
      continue;
    }
    if (n == "FICPARBIL" && !FichierBilanExiste(val)) {
      const std::string f(KyNbCh::FRD(val));
      ks.MotifRefus(f.empty() ? std::string("Fichier Param\xE8tre du Bilan Obligatoire")
                              : "Fichier Param\xE8tre du Bilan " + f +
                                    " Introuvable : BILAN.DAT, BILAN.GA ou BILAN.GC");
      continue;
    }
    if (n == "MONNAIECG" && Blank(val)) {
      ks.MotifRefus("Monnaie Obligatoire : E Compta en \x80");
      continue;
    }
    ++i;
  }

  // 5. The save: a new record is created with its key; an existing one, read again, is replaced
  // in place, so that the file never lacks the company's record.
  if (e != 0) rf.LireEnr(nf, e);
  VersTampons(d, code, v);
  if (e != 0) {
    d.ModifieEnPlace(CgFile::Parcg, e);
  } else {
    d.Cree(CgFile::Parcg);
  }

  // 6. The listing, when the user asks for it.
  bool edition = true;
  std::vector<Value> args{Value(std::string("CEPARCG")), Value(edition)};
  if (kd.DllApplication() &&
      AsBool(CallByNameV(kd.DllApplication(), "DemandeEdition", std::move(args)))) {
    ks.EffaceEcran(false);  // the screen's helps do not stay behind the listing's messages
    if (Listing()) {
      Listing()(d);
    } else {
      EdtParCG(d);
    }
  }
  return true;
}

}  // namespace ky
