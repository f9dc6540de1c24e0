// The account tariff lists: an account reached through its address screen, the tariffs ticked
// in a multiple selection, the list stored in Tarcpt; the listing of every list in the order of
// the account names.
#include <cstdlib>
#include <memory>

#include "ledger/core/CgData.h"
#include "ledger/letters/fees/fees.h"
#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "platform/base/text_fit.h"
#include "platform/base/value.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/context/message_box.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

constexpr std::size_t kLongListe = 400;
const char* const kTitre = "EDITION DES PRESTATIONS A FACTURER";
// The window title of the program's screens, its menu entry's: the address screen through which
// it reaches its accounts is titled as this program, not as the addresses' own program.
const char* const kTitreTarifs = "TARIFS D'UN COMPTE - Ecran Initial";

SaisieAdressePC& Hook() {
  static SaisieAdressePC f;
  return f;
}

// A message box of type "Information" (nobody to show it to: nothing).
void Information(const std::string& titre, const std::string& texte) {
  BoiteMessage("Information", titre, texte, "Ok");
}

// The address screen when it is part of the ledger; otherwise the shell's message for a
// program that is not installed, and no account.
void SaiAdrPC(CgData& d, std::string& Cpt) {
  if (Hook()) {
    Hook()(d, Cpt, kTitreTarifs);
    return;
  }
  Cpt.clear();
  Information("Programme Absent dans " + KyDec().NomApp(),
              "Le programme @SaiAdrPC@ n'est pas Installé, Veuillez contacter ~QUORVANE~"_cp);
}

// Every tariff in code order: its selection line and its code.
struct Tarifs {
  std::string lignes = "[]";
  std::vector<std::string> codes;
};

Tarifs LitTarifs(CgData& d) {
  Tarifs t;
  BracketListService bl;
  KyBa ba;
  bool trouve = false;
  std::string cle;
  for (ba.PremCle(d.NBa(CgIndex::Tarif), d.NF(CgFile::Tarif), trouve, cle); trouve;
       ba.SuivCle(d.NBa(CgIndex::Tarif), d.NF(CgFile::Tarif), trouve, cle)) {
    std::string ligne = "[]";
    bl.AdjQList(ligne, FitLeft(d.buf.CODTAR, 10));
    bl.AdjQList(ligne, FitLeft(d.buf.NOMTAR1, 40));
    bl.AdjQList(ligne,
                KyNbCh::FormatNum(std::strtod(Trim(d.buf.MTAR).c_str(), nullptr), 2, 15, true));
    bl.AdjQList(t.lignes, ligne);
    t.codes.push_back(TrimEnd(d.buf.CODTAR));
  }
  return t;
}

bool AUneAdresse(CgData& d, const std::string& compte) {
  const std::string prefixe = FitLeft(compte, 10);
  std::string cle = prefixe;
  std::int32_t e = 0;
  std::int16_t st = 0;
  KyBa().RGen(d.NBa(CgIndex::Adrpc), cle, e, st);
  return st == 0 && cle.compare(0, prefixe.size(), prefixe) == 0;
}

const char* const kCadre =
    "[PS,1,[[NCTARCPT,NO DU COMPTE,A,10,G],[NOMPC,NOM DU COMPTE,A,40,G],"
    "[LISTAR,LISTE DES CODES TARIFS,A,60,G]],[]]";

void EditionTarCpt(CgData& d) {
  KyDec kd;
  KyBa ba;
  KyImp imp;
  BracketListService bl;
  bool trouve = false;
  std::string cle;
  ba.PremCle(d.NBa(CgIndex::Tarcpt), d.NF(CgFile::Tarcpt), trouve, cle);
  if (!trouve) return;
  kd.NCE() = kTitre;
  imp.OuvEdt(0, 0, 0, kd.NCE(), {.NumPage = true});
  imp.EdtDeb();
  imp.EdTitre(kd.NCE(), "G", true);
  imp.CadrEdt(kCadre);
  bool interrompue = kd.Abandon();
  const auto col = [&imp](const char* c, const std::string& v) {
    imp.ACol(c, v, "@", false, 0, true, false);
  };
  const auto ligne = [&]() {
    imp.Elc();
    interrompue = kd.Abandon();
    return !interrompue;
  };
  std::int32_t e = 0;
  std::int16_t st = 0;
  std::string nom;
  // The chart in the order of the account names.
  for (KyBa().Prem(d.NBa(CgIndex::Pca), nom, e, st); st == 0 && !interrompue;
       KyBa().Suiv(d.NBa(CgIndex::Pca), nom, e, st)) {
    d.Lire(CgFile::Pc, e);
    const std::string nompc = d.buf.NOMPC;
    ba.LectCle(d.NBa(CgIndex::Tarcpt), FitLeft(d.buf.NCPC, 10), d.NF(CgFile::Tarcpt), trouve);
    if (!trouve) continue;
    col("NCTARCPT", TrimEnd(d.buf.NCTARCPT));
    col("NOMPC", TrimEnd(nompc));
    const std::string liste = TrimEnd(d.buf.LTARCPT);
    const std::int32_t n = bl.NbListe(liste);
    if (n == 0) {
      if (!ligne()) break;
    } else {
      // The codes, two blanks after each, on lines of 60 characters.
      std::string acc;
      for (std::int32_t i = 1; i <= n && !interrompue; ++i) {
        std::string code;
        bl.ElemListe(liste, i, code);
        if (acc.size() + code.size() + 2 > 60) {
          col("LISTAR", acc);
          if (!ligne()) break;
          acc.clear();
        }
        acc += code + "  ";
      }
      if (!interrompue && !acc.empty()) {
        col("LISTAR", acc);
        ligne();
      }
    }
    if (interrompue) break;
    imp.Lvt(1);
  }
  if (!interrompue) imp.EdtFinCadre("[]", true);
  imp.EdtFin(false);
  imp.CloEdt(false);
}

}  // namespace

void SetSaiAdrPC(SaisieAdressePC f) { Hook() = std::move(f); }

void EnTarCpt(CgData& d, std::string& Cpt) {
  KyDec kd;
  KySaisie s;
  KyBa ba;
  BracketListService bl;
  UpdateNotices notices;
  const Tarifs tarifs = LitTarifs(d);
  std::string propose = Cpt;
  for (;;) {
    std::string compte = propose;
    SaiAdrPC(d, compte);
    if (Trim(compte).empty()) {
      // The listing question; Up goes back to the address screen.
      s.EffaceEcran(false);
      s.Titre(kTitre);
      std::string champs = "[[ETar,VOULEZ VOUS EDITER LA LISTE,B]]";
      s.Mates(champs);
      bool oui = false;
      std::int16_t tr = 0;
      s.SaisL("ETar", oui, tr, "B");
      if (EstRetour(tr)) {
        propose.clear();
        continue;
      }
      if (oui && !EstAbandon(tr) && !kd.AbandonSaisie()) EditionTarCpt(d);
      return;
    }
    propose = compte;
    const std::string cle = FitLeft(Trim(compte), 10);
    bool trouve = false;
    ba.LectCle(d.NBa(CgIndex::Pc), cle, d.NF(CgFile::Pc), trouve);
    if (!trouve || d.buf.CPTIT == "O") continue;
    const std::string titreCompte = TrimEnd(d.buf.NCPC) + " " + TrimEnd(d.buf.NOMPC);
    ba.LectCle(d.NBa(CgIndex::Tarcpt), cle, d.NF(CgFile::Tarcpt), trouve);
    const std::int32_t e = trouve ? RecordFileService().LocFich(d.NF(CgFile::Tarcpt)) : 0;
    std::string liste = "[]", mode = "Création"_cp;
    if (e != 0) {
      if (!AUneAdresse(d, cle)) {
        // Its last address was just deleted: the list goes with it.
        d.Supprime(CgFile::Tarcpt, e);
        RecordFileService::FlushWriteBack();
        continue;
      }
      liste = TrimEnd(d.buf.LTARCPT);
      mode = "MODIFICATION";
    }
    // The tariffs of the list ticked; a code no longer on file is left out.
    std::string lec = "[]";
    const std::int32_t n = bl.NbListe(liste);
    for (std::int32_t i = 1; i <= n; ++i) {
      std::string code;
      bl.ElemListe(liste, i, code);
      for (std::size_t p = 0; p < tarifs.codes.size(); ++p) {
        if (tarifs.codes[p] == code) {
          bl.AdjQList(lec, std::to_string(p + 1));
          break;
        }
      }
    }
    auto choix = std::dynamic_pointer_cast<KyChoix>(kd.DllChoix());
    if (!choix) choix = std::make_shared<KyChoix>();
    for (;;) {
      std::string P = "S", choisis = lec;
      choix->SelectListe(mode + " SELECTION DES PRESTATIONS : " + titreCompte,
                         "[[G,10,Code Tarif],[G,40,Intitulé],[D,15,Montant]]"_cp, tarifs.lignes, P,
                         choisis, false);
      if (P == "A") break;
      std::string nouvelle = "[]";
      const std::int32_t m = bl.NbListe(choisis);
      for (std::int32_t i = 1; i <= m; ++i) {
        std::string no;
        bl.ElemListe(choisis, i, no);
        const long p = std::strtol(no.c_str(), nullptr, 10);
        if (p >= 1 && p <= static_cast<long>(tarifs.codes.size())) {
          bl.AdjQList(nouvelle, tarifs.codes[static_cast<std::size_t>(p - 1)]);
        }
      }
      if (nouvelle.size() > kLongListe) {
        // A list cut to its field would be ill-formed: the selection is asked again.
        Information(kTitre, "Trop de Tarifs pour un Compte : "_cp + std::to_string(m) +
                                " Choisis, la Liste ne Peut Dépasser "_cp +
                                std::to_string(kLongListe) +
                                " Caractères (36 Codes de 10 Caractères)"_cp);
        lec = choisis;
        continue;
      }
      d.Blank(CgFile::Tarcpt);
      d.buf.NCTARCPT = cle;
      d.buf.LTARCPT = FitLeft(nouvelle, kLongListe);
      if (e != 0) {
        d.ModifieEnPlace(CgFile::Tarcpt, e);
      } else {
        d.Cree(CgFile::Tarcpt);
      }
      RecordFileService::FlushWriteBack();
      Cpt = cle;
      propose.clear();
      break;
    }
  }
}

}  // namespace ky
