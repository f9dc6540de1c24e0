// The accounts' postal addresses: the entry screen (from the menu, or returning to a program that
// needs one address) and the listing of the addresses of a selection of accounts.
#include <array>

#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/letters/courrier/courrier.h"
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

namespace ky {
namespace {

// The field names here are the handles the entry and display calls below use. NCADR takes 40
// characters because a name may be typed there, though only 10 are stored; the other widths (5 and
// 30) are those the save fits the values to.
const char* const kChamps =
    "[@COL1,[NCADR,NO OU NOM DU COMPTE,A,40],[CODADR,CODE ADRESSE,A,5],[CRSOC,RAISON SOCIALE,A,"
    "30],[CADR1,ADRESSE (Bat Esc Zi etc...),A,30],[CADR2,ADRESSE RUE,A,30,S1],[CADR3,ADRESSE "
    "COMPLEMENTAIRE,A,30,S1],[CADR4,CODE POSTAL ET VILLE,A,30,S1],[CADR5,ADRESSE 5,A,30,S1],"
    "[CADR6,ADRESSE 6,A,30,S1],[CADR7,ADRESSE 7,A,30,S1]]";

// Parallel to Lignes: index i names the screen field whose record field is entry i there, so both
// must keep the same order and length.
constexpr std::array<const char*, 7> kLignes = {"CADR1", "CADR2", "CADR3", "CADR4",
                                                "CADR5", "CADR6", "CADR7"};

// The pointers lead into the shared buffers, so the next record read changes what they show; the
// entry screen therefore works on its own copies of the lines.
std::array<std::string*, 7> Lignes(CgBuffers& b) {
  return {&b.CADR1, &b.CADR2, &b.CADR3, &b.CADR4, &b.CADR5, &b.CADR6, &b.CADR7};
}

bool Quitte(KyDec& kd, std::int16_t tr) { return EstAbandon(tr) || kd.AbandonSaisie(); }

}  // namespace

// Each turn of the outer loop handles one address; the inner loop is a state machine on etape: 4
// account, 5 code, 9 company name, 100 to 106 address lines, 11 save. Step 11 is reached only
// through step 5, so the record number e matches the account and code being saved.
void SaiAdrPC(CgData& d, std::string& Cpt, bool Retour, const std::string& titre) {
  KyDec kd;
  KySaisie s;
  KyBa ba;
  RecordFileService rf;
  UpdateNotices notices;
  // Record number of the address saved last during this call, 0 for none. A deletion resets it, so
  // that the next cycle does not read a deleted record.
  std::int32_t EnrPrec = 0;
  for (;;) {
    // 1. A new cycle: the account proposed, everything else empty.
    std::string compte = Cpt, code, soc;
    std::array<std::string, 7> adr;
    // Emptied at once, so that leaving from a later field returns "" without further work; only a
    // save or a deletion fills it again, which also proposes that account for the next cycle.
    Cpt.clear();
    s.EffaceEcran(false);
    s.Titre(titre);
    std::string champs = kChamps;
    s.Mates(champs);
    s.MesSD("CODADR", "B", "Suppression : Confirmez par F6");
    if (EnrPrec != 0) {
      d.Lire(CgFile::Adrpc, EnrPrec);
      s.MesBasEcran("B", "Enregistrement Précédent "_cp + FitLeft(d.buf.NCADR, 10) +
                             FitLeft(d.buf.CODADR, 5));
    }
    std::string nompc;
    std::int32_t e = 0;  // the address found
    int etape = 4;
    std::int16_t tr = 0, trCode = 0;
    const auto supprime = [&] {
      Cpt = d.buf.NCADR;
      d.Supprime(CgFile::Adrpc, e);
      RecordFileService::FlushWriteBack();
      EnrPrec = 0;
    };
    for (bool cycle = true; cycle;) {
      switch (etape) {
        case 4: {  // the account
          bool choisi = false;
          std::string nom;
          SaiPC(d, "NCADR", compte, true, tr, "", true, choisi, nom);
          if (Quitte(kd, tr) || EstRetour(tr) || Trim(compte).empty()) {
            Cpt.clear();
            return;
          }
          if (d.buf.CPTIT == "O") {  // a title account: asked again, saying why
            s.MotifRefus("Compte " + TrimEnd(d.buf.NCPC) +
                         " : Compte de Titre, un Compte Mouvementable Attendu");
            break;
          }
          // The user may have typed a name: from here on the number of the account found replaces
          // it, as the address key is built from the number.
          compte = TrimEnd(d.buf.NCPC);
          nompc = d.buf.NOMPC;
          etape = 5;
          break;
        }
        case 5: {  // the address code
          s.Sai("CODADR", code, trCode, false, "[]", "B");
          if (Quitte(kd, trCode)) return;
          if (EstRetour(trCode)) {
            etape = 4;
            break;
          }
          // The key is the account on 10 characters followed by the code on 5: "411000" and "A"
          // give "411000", four spaces, "A", four spaces.
          const std::string cle = FitLeft(compte, 10) + FitLeft(code, 5);
          bool trouve = false;
          ba.LectCle(d.NBa(CgIndex::Adrpc), cle, d.NF(CgFile::Adrpc), trouve);
          // 0 means a new address. This number later decides whether F6 can delete and whether the
          // save must first remove a record.
          e = trouve ? rf.LocFich(d.NF(CgFile::Adrpc)) : 0;
          if (e != 0) {
            soc = TrimEnd(d.buf.CRSOC);
            const auto l = Lignes(d.buf);
            for (std::size_t i = 0; i < adr.size(); ++i) adr[i] = TrimEnd(*l[i]);
            s.ConsDon("CRSOC", soc);
            for (std::size_t i = 0; i < adr.size(); ++i) s.ConsDon(kLignes[i], adr[i]);
            s.MesAD("CODADR", "I", trCode == kd.F6() ? "SUPPRESSION" : "MODIFICATION");
          } else {
            s.MesAD("CODADR", "B", "Création"_cp);
          }
          // F6 on a code without an address deletes nothing and goes on as a creation.
          if (trCode == kd.F6() && e != 0) {
            bool oui = false;
            std::int16_t t = 0;
            s.SaiLON(oui, t, "B");
            // A yes counts only when ended by Enter; otherwise nothing is deleted and the account
            // is asked again.
            if (!oui || t != kd.CR()) {
              etape = 4;
              break;
            }
            supprime();
            if (Retour) return;
            cycle = false;
            break;
          }
          s.MesBasEcran("B", "F1 Enregistrement - Flèche et Page Haut Pour Remontée"_cp);
          etape = 9;
          break;
        }
        case 9: {  // the company name: the account's name when empty
          // Only an empty name is filled, so one loaded or typed is kept.
          if (TrimEnd(soc).empty()) {
            soc = TrimEnd(FitLeft(nompc, 30));  // the field holds 30 characters
            s.ConsDon("CRSOC", soc);
          }
          s.Sai("CRSOC", soc, tr, false, "[]", "B");
          if (Quitte(kd, tr)) return;
          if (tr == kd.FH()) {
            etape = 5;
          } else if (tr == kd.PH()) {
            etape = 4;
          } else {
            etape = tr == kd.F1() ? 11 : 10;
          }
          break;
        }
        case 11: {  // the save: a changed address is deleted, then written anew
          if (e != 0) {
            d.Lire(CgFile::Adrpc, e);
            d.Supprime(CgFile::Adrpc, e);
          }
          // The read before the deletion filled the buffers with the old record; blanking them
          // keeps a field not set below from carrying over into the new one.
          d.Blank(CgFile::Adrpc);
          d.buf.NCADR = FitLeft(compte, 10);
          d.buf.CODADR = FitLeft(code, 5);
          d.buf.CRSOC = FitLeft(soc, 30);
          const auto l = Lignes(d.buf);
          for (std::size_t i = 0; i < adr.size(); ++i) *l[i] = FitLeft(adr[i], 30);
          // The new record number is kept, since the old one no longer leads to this address.
          EnrPrec = d.Cree(CgFile::Adrpc);
          RecordFileService::FlushWriteBack();
          Cpt = compte;
          if (Retour) return;
          cycle = false;
          break;
        }
        // Step 102, for example, is i = 2, the field CADR3. Up from the first line goes back to
        // the company name, and leaving the last line forwards saves even without F1.
        default: {  // 10: the address lines, etape 100 + i for line i
          const std::size_t i = static_cast<std::size_t>(etape - 100);
          s.Sai(kLignes[i], adr[i], tr, false, "[]", "B");
          if (Quitte(kd, tr)) return;
          if (tr == kd.FH()) {
            etape = i == 0 ? 9 : etape - 1;
          } else if (tr == kd.PH()) {
            etape = 4;
          } else if (tr == kd.F1() || i + 1 == adr.size()) {
            etape = 11;
          } else {
            ++etape;
          }
          break;
        }
      }
      // Step 9 only sets 10 as a marker; it must become 100 before the next switch, or the
      // subtraction above would give an index outside the lines.
      if (etape == 10) etape = 100;
    }
  }
}

void EntAdresPC(CgData& d) {
  UpdateNotices notices;
  std::string compte;
  SaiAdrPC(d, compte, false);
}

namespace {

// An empty line prints nothing, so the address closes up; the others go in the CRSOC column, under
// the company name.
void EdtLigneAdr(KyImp& imp, const std::string& X) {
  if (KyNbCh::FRD(std::string_view(X)).empty()) return;
  imp.ACol("CRSOC", X, "@", false, 0, true, false);
  imp.Elc();
}

}  // namespace

// Nothing is opened when the user leaves the range screen. Afterwards each range prints its
// heading and frame, then the addresses of its accounts, and an interruption still reaches the
// closing of the report.
void EdtAdrPC(CgData& d) {
  KyDec kd;
  KyBa ba;
  KyImp imp;
  BracketListService bl;
  std::string options = "[¬TITRE]"_cp, selection = "[]";
  std::int16_t tr = 0;
  if (!BornesOuSortie(d, kd.NCE(), options, selection, tr)) return;
  kd.NCE() = "EDITION DES ADRESSES DES COMPTES";
  imp.OuvEdt(0, 0, 0, kd.NCE(), {.NumPage = true});
  imp.EdtDeb();
  imp.EdTitre(kd.NCE(), "G", true);
  const auto col = [&imp](const char* c, const std::string& v) {
    imp.ACol(c, v, "@", false, 0, true, false);
  };
  const std::string ordres = "[ORDRE NOS DE COMPTES,ORDRE ALPHABETIQUE,TITRES SEULEMENT]";
  bool interrompue = false;
  const std::vector<BornageSelection> bornages = BornagesSelection(selection);
  for (auto r = bornages.begin(); r != bornages.end() && !interrompue; ++r) {
    const std::string &debut = r->debut, &fin = r->fin, &ordre = r->ordre;
    std::string texte;
    // Positions count from 1 and both lists share one order: "A" is at 2 and gives "ORDRE
    // ALPHABETIQUE". An unknown order leaves the text empty.
    const std::int32_t p = bl.PosListe("[C,A,T]", ordre);
    if (p > 0) bl.ElemListe(ordres, p, texte);
    imp.EdtLS("Edition de " + debut + " à "_cp + fin + " - " + texte, "PD", false, 0, "Arial");
    imp.CadrEdt(
        "[PS,1,[[NCADR,NO DE CPT,A,10,G],[CODADR,CODE ADR,A,5,G],[NOMPC,NOM DU COMPTE,A,40,G],"
        "[CRSOC,ADRESSE,A,30,G]],[]]");
    if (kd.Abandon()) break;
    if (r->comptes.empty()) continue;
    for (auto e = r->comptes.begin(); e != r->comptes.end() && !interrompue; ++e) {
      d.Lire(CgFile::Pc, *e);
      const std::string ncpc = d.buf.NCPC, nompc = d.buf.NOMPC;
      std::string liste;
      // Searching on the 10 account characters alone, the first part of the address key, gathers
      // the record numbers for every code of the account. An account without an address prints
      // nothing.
      ba.ListeHomonymeCle(d.NBa(CgIndex::Adrpc), FitLeft(ncpc, 10), liste, false);
      const std::int32_t na = bl.NbListe(liste);
      for (std::int32_t a = 1; a <= na; ++a) {
        std::string no;
        bl.ElemListe(liste, a, no);
        d.Lire(CgFile::Adrpc, std::stoi(no));
        col("NCADR", d.buf.NCADR);
        col("CODADR", d.buf.CODADR);
        col("NOMPC", nompc);
        col("CRSOC", d.buf.CRSOC);
        imp.Elc();
        // The break leaves only the address loop; the flag then stops the account and range loops.
        if ((interrompue = kd.Abandon())) break;
        for (std::string* l : Lignes(d.buf)) EdtLigneAdr(imp, *l);
        imp.Elc();
        if ((interrompue = kd.Abandon())) break;
        imp.Lvt(1);
      }
    }
    if (interrompue) break;
    imp.EdtFinCadre("[]", true);
    imp.SautPage();
  }
  imp.CloEdt(false);
}

}  // namespace ky
