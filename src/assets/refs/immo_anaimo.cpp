// The analytic codes of the register: for each analytic title of the company's parameters (its
// number is the code's type), the codes an asset may take on that axis; their print grouped by
// title; and the choice list of one title's codes.
#include <memory>

#include "assets/core/ImmoData.h"
#include "assets/params/immo_params.h"
#include "assets/refs/immo_fiche.h"
#include "assets/refs/immo_refs.h"
#include "assets/ui/immo_ui.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

struct ValeursAna {
  std::string TYPANA, CODEANA, NOMANA;
  bool versCode = false;    // back from the name to the code, not to the type
  std::string dernierType;  // the print: the type of the line printed last
};

// The title of type `type` ("1", "2" ...), "" outside the list.
std::string Intitule(const TitresAna& t, const std::string& type) {
  std::string x;
  BracketListService().ElemListe(t.LTITANA, std::atoi(type.c_str()), x);
  return x;
}

// A code goes into an asset's code list and into the keys made from it: it may not hold the
// characters of the list's notation.
bool CodeValide(const std::string& code) { return code.find_first_of(",[]") == std::string::npos; }

immo::EcranFiche Ecran(ImmoData& d, ValeursAna& v, const TitresAna& t) {
  immo::EcranFiche e;
  e.fichier = ImmoFile::Anaimo;
  e.arbre = ImmoIndex::Anaimo;
  e.titre = "ENTREE DES CODES ANALYSES - Ecran Initial";
  e.champs = "[@COL1,[TYPANA,TYPE D'ANALYSE,A,2],[CODEANA,CODE,A,6],[NOMANA,INTITULE,A,30]]";
  e.champMarque = "CODEANA";
  e.titreEdition = "EDITION DES CODES ANALYSE";
  e.cadre =
      "[MS,1,[[TYPANA,TYPE D'ANALYSE,A,30,G],[CODEANA,CODE,A,6,G],[NOMANA,INTITULE,A,30,G]],[]]";
  e.debutProgramme = [&v, &t] { v.TYPANA = std::to_string(t.NBTITANA); };
  e.debutFiche = [&v] {
    v.CODEANA.clear();
    v.NOMANA.clear();
    v.versCode = false;
  };
  e.cles = [&v, &d, &t](std::string& cle, std::int16_t& tr) {
    KySaisie ks;
    bool code = v.versCode;
    v.versCode = false;
    for (;;) {
      if (!code) {
        ks.MesSD("TYPANA", "N", t.MTITANA, false);
        ks.Sai("TYPANA", v.TYPANA, tr, false, "[]", "B");
        if (EstAbandon(tr)) return immo::FinCle::Abandon;
        if (EstRetour(tr) || TrimEnd(v.TYPANA).empty()) {
          return immo::FinCle::Fin;
        }
        const int n = std::atoi(TrimEnd(v.TYPANA).c_str());
        v.TYPANA = std::to_string(n);
        ks.ConsDon("TYPANA", v.TYPANA);
        if (n < 1 || n > t.NBTITANA) continue;  // asked again, with no message
        ks.MesAD("TYPANA", "B", Intitule(t, v.TYPANA));
        code = true;
      }
      ks.Sai("CODEANA", v.CODEANA, tr, false, "[]", "B");
      if (EstAbandon(tr)) return immo::FinCle::Abandon;
      if (EstRetour(tr)) {
        code = false;
        continue;
      }
      if (TrimEnd(v.CODEANA).empty()) continue;
      if (!CodeValide(v.CODEANA)) {
        ks.MesSD("CODEANA", "B", "Les Caractères , [ ] ne Peuvent Figurer dans un Code"_cp, false);
        continue;
      }
      ks.MesSD("CODEANA", "B", "Suppression : Confirmez par F6", false);
      d.buf.TYPANA = FitLeft(v.TYPANA, 2);
      d.buf.CODEANA = FitLeft(v.CODEANA, 6);
      cle = d.buf.TYPANA + d.buf.CODEANA;
      return immo::FinCle::Cle;
    }
  };
  e.montre = [&v](ImmoData& data) {
    v.NOMANA = TrimEnd(data.buf.NOMANA);
    KySaisie().ConsDon("NOMANA", v.NOMANA);
  };
  e.precedent = [](const ImmoData& data) { return data.buf.TYPANA + data.buf.CODEANA; };
  e.autres = [&v] {
    KyDec kd;
    for (;;) {
      std::int16_t tr = 0;
      KySaisie().Sai("NOMANA", v.NOMANA, tr, false, "[]", "B");
      if (EstAbandon(tr)) return immo::Suite::Fin;
      if (tr == kd.FH()) {
        v.versCode = true;
        return immo::Suite::Cle;
      }
      if (tr == kd.PH()) return immo::Suite::Cle;
      if (tr == kd.F1() || !TrimEnd(v.NOMANA).empty()) return immo::Suite::Enregistre;
    }
  };
  e.remplit = [&v](ImmoData& data) {
    data.buf.TYPANA = FitLeft(v.TYPANA, 2);
    data.buf.CODEANA = FitLeft(v.CODEANA, 6);
    data.buf.NOMANA = FitLeft(v.NOMANA, 30);
  };
  // The title of a type on the first line of its group; three more empty lines between groups.
  e.ligne = [&v, &t](ImmoData& data, KyImp& imp) {
    if (data.buf.TYPANA != v.dernierType) {
      if (!v.dernierType.empty()) imp.Lvt(3);
      imp.ACol("TYPANA", Intitule(t, TrimEnd(data.buf.TYPANA)));
      v.dernierType = data.buf.TYPANA;
    }
    imp.ACol("CODEANA", data.buf.CODEANA);
    imp.ACol("NOMANA", data.buf.NOMANA);
    imp.Elc();
    return true;
  };
  return e;
}

}  // namespace

void EntAnaimo(ImmoData& d, const TitresAna& t) {
  if (t.NBTITANA == 0) {
    immo::Message("Simple", "Saisie des Codes Analyse",
                  "La Liste des Intitulés Analytique est @Vide@ dans les Paramètres de "
                  "l'Entreprise. Il n'y a donc pas lieu de saisir de Codes Analytique associés "
                  "aux Intitulés"_cp);
    return;
  }
  ValeursAna v;
  immo::BoucleFiches(d, Ecran(d, v, t));
}

void EdtAnaimo(ImmoData& d, const TitresAna& t) {
  ValeursAna v;
  immo::EditionFiches(d, Ecran(d, v, t));
}

std::string ChoixAnaI(ImmoData& d, const std::string& Cle, const std::string& T) {
  std::string numeros;
  KyBa().ListeHomonymeCle(d.NBa(ImmoIndex::Anaimo), Cle, numeros, false);
  BracketListService bl;
  RecordFileService rf;
  std::string lignes = "[]", n;
  for (std::int32_t i = 1, nb = bl.NbListe(numeros); i <= nb; ++i) {
    bl.ElemListe(numeros, i, n);
    rf.LireEnr(d.NF(ImmoFile::Anaimo), std::atoi(n.c_str()));
    bl.AdjQList(lignes, bl.Crelist({d.buf.CODEANA, d.buf.NOMANA}));
  }
  const std::int32_t choisi =
      immo::ChoixList("Choix du Code " + T, "[[G,6,Code],[G,30,Intitulé]]"_cp, lignes);
  if (choisi <= 0) return {};
  std::string ligne, code;
  bl.ElemListe(lignes, choisi, ligne);
  bl.ElemListe(ligne, 1, code);
  return FitLeft(code, 6);
}

}  // namespace ky
