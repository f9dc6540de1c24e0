// The company's register parameters on the screen "ENTREE DES PARAMETRES DE L'ENTREPRISE -
// Ecran Initial": the code is shown, not typed (the record is the current company's); the titles
// list is checked whatever key ends it; the posting flag is a yes/no field. A save prints the
// parameters once the update is over.
#include "assets/core/ImmoData.h"
#include "assets/params/immo_params.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

const char* const kChamps =
    "[[CEIMO,CODE ENTREPRISE,A,2],[LINTANA,LISTE DES INTITULES ANALYTIQUES,A,50],"
    "[COMPTA,GESTION COMPTABILITE DES IMMOBILISATIONS,B]]";

enum class Etape { Lecture, Titres, Compta, Enregistre, Quitte };

}  // namespace

bool EntParImmo(ImmoData& d) {
  KyDec kd;
  KySaisie ks;
  RecordFileService rf;
  bool enregistre = false;
  {
    UpdateNotices notices;
    const std::string code = FitLeft(kd.Cp(), 2);
    std::string titres = "[]";
    std::string compta = "O";
    std::int32_t e = 0;

    ks.EffaceEcran(false);
    ks.Titre("ENTREE DES PARAMETRES DE L'ENTREPRISE - Ecran Initial");
    std::string champs = kChamps;
    ks.Mates(champs);
    ks.MesSD("CEIMO", "B", "Suppression : Confirmez par F6", false);

    Etape etape = Etape::Lecture;
    while (etape != Etape::Enregistre && etape != Etape::Quitte) {
      std::int16_t tr = 0;
      switch (etape) {
        case Etape::Lecture: {
          ks.ConsDon("CEIMO", code);
          bool trouve = false;
          KyBa().LectCle(d.NBa(ImmoIndex::Parimo), code, d.NF(ImmoFile::Parimo), trouve);
          if (trouve) {
            e = rf.LocFich(d.NF(ImmoFile::Parimo));
            titres = TrimEnd(d.buf.LINTANA);
            compta = d.buf.COMPTA;
            ks.ConsDon("LINTANA", titres);
            ks.ConsDon("COMPTA", compta);
            ks.MesAD("CEIMO", "I", "MODIFICATION");
          } else {
            e = 0;
            ks.MesAD("CEIMO", "B", "Création"_cp);
          }
          ks.MesBasEcran("B", "F1 Enregistrement - Flèche et Page Haut Pour Remontée"_cp);
          etape = Etape::Titres;
          break;
        }
        case Etape::Titres: {
          ks.Sai("LINTANA", titres, tr, false, "[]", "B");
          if (EstSortie(tr)) {
            etape = Etape::Quitte;
            break;
          }
          // The list is checked on F1 too: a malformed list would stay in every later program.
          const std::string faute = VerifieTitresAna(titres);
          ks.MesSD("LINTANA", "B", faute, false);
          if (!faute.empty()) break;
          etape = tr == kd.F1() ? Etape::Enregistre : Etape::Compta;
          break;
        }
        case Etape::Compta:
          ks.Sai("COMPTA", compta, tr, false, "[]", "B");
          if (EstAbandon(tr)) {
            etape = Etape::Quitte;
          } else if (tr == kd.FH()) {
            etape = Etape::Titres;
          } else if (tr == kd.PH()) {
            etape = Etape::Lecture;
          } else {
            etape = Etape::Enregistre;
          }
          break;
        default:
          break;
      }
    }
    if (etape == Etape::Enregistre) {
      if (e != 0) rf.LireEnr(d.NF(ImmoFile::Parimo), e);
      d.buf.CEIMO = code;
      d.buf.LINTANA = FitLeft(titres, 100);
      d.buf.COMPTA = FitLeft(compta, 1);
      if (e != 0) {
        d.ModifieEnPlace(ImmoFile::Parimo, e);
      } else {
        d.buf.DEBEXOUV = std::string(3, ' ');  // no exercise opened yet
        d.Cree(ImmoFile::Parimo);
      }
      enregistre = true;
    }
  }
  // The print once the update is over.
  if (enregistre) EdtParImmo(d);
  return enregistre;
}

}  // namespace ky
