// The account-number field with lookup: a full number, the start of a number or of a name, the
// root and address lists, the chart screen and the consultation. In a grid (no field) the value
// and the key come from the grid and the lookup runs once.
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_display.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

constexpr std::size_t kNumeroCompte = 10;  // NCPC, the key of index Pc
constexpr std::size_t kNomCompte = 40;     // NOMPC, the key of index Pca

// The account whose number is v (trimmed), read into the Pc buffers. A text longer than an
// account number is no account number.
bool LireCompte(CgData& d, const std::string& v) {
  if (v.size() > kNumeroCompte) return false;
  std::int32_t e = 0;
  std::int16_t status = 0;
  KyBa().Lect(d.NBa(CgIndex::Pc), KyNbCh::FCG(v, kNumeroCompte), e, status);
  if (status != 0) return false;
  d.Lire(CgFile::Pc, e);
  return true;
}

// Some key of the index begins with prefix.
bool UneCleCommencePar(std::int16_t nba, const std::string& prefix, std::size_t keyLength) {
  if (prefix.size() > keyLength) return false;
  std::string cle = prefix;
  std::int32_t e = 0;
  std::int16_t status = 0;
  KyBa().RGen(nba, cle, e, status);
  return status == 0 && cle.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void SaiPC(CgData& d, const std::string& I, std::string& NCpt, bool AutoriseF3, std::int16_t& TR,
           const std::string& AideSup, bool TitreAccepte, bool& Choisi, std::string& NomTrouve) {
  KyDec kd;
  CgDisplay& ecran = CgEcran();
  const bool champ = !TrimEnd(I).empty();
  Choisi = false;
  NomTrouve.clear();
  if (champ) {
    ecran.MesSR(I, "B",
                (AutoriseF3 ? "F3 Consultation Cpt - " : "") +
                    "F5 Entrée Plan Comptable - Choix par Racine de No & F7 - Rech Adr F8"_cp +
                    AideSup,
                false, false);
  }

  for (;;) {
    // The value and the key: typed in the field, or given by the grid and looked up.
    std::string modeRacine = "N";
    if (champ) {
      ecran.Sai(I, NCpt, TR);
      // An abandoned entry (the window is being closed) leaves the field as Up does, instead of
      // asking for it again and again.
      if (EstAbandon(TR)) return;
    } else if (TR != kd.F3() && TR != kd.F5()) {
      const std::string v = TrimEnd(NCpt);
      if (LireCompte(d, v)) {
        if (!TitreAccepte && d.buf.CPTIT == "O") TR = kd.F7();
      } else if (UneCleCommencePar(d.NBa(CgIndex::Pc), v, kNumeroCompte)) {
        TR = kd.F7();
      } else if (UneCleCommencePar(d.NBa(CgIndex::Pca), v, kNomCompte)) {
        // The start of a name opens the list of the names that begin with it.
        TR = kd.F7();
        modeRacine.assign(1, 'A');  // (a literal here trips a false -Wrestrict of GCC 12)
      } else {
        TR = kd.CR();
      }
    }

    // The keys that open a list or another screen.
    if (TR == kd.F7() || TR == kd.F8()) {
      if (TR == kd.F7()) {
        ChoixCptRacine(d, modeRacine, NCpt, "[]");
      } else {
        ChoixCptAdr(d, NCpt, "[]");
      }
      Choisi = true;
      if (!TrimEnd(NCpt).empty()) {
        if (champ) ecran.ConsDon(I, NCpt);
      } else if (champ) {
        continue;
      }
    } else if (TR == kd.F5()) {
      ecran.MemEcrSais();
      std::string numero, nom;
      ecran.EntPC(numero, nom, false);
      ecran.ResEcrSais();
      Choisi = true;
      if (!TrimEnd(numero).empty()) {
        NCpt = numero;
        if (champ) ecran.ConsDon(I, NCpt);
      } else if (champ) {
        continue;
      } else {
        // Chart screen left without saving an account: the grid gets no account, as from a
        // list left without a choice (opening the screen again would never end).
        NCpt.clear();
      }
    } else if (TR == kd.F3() && AutoriseF3) {
      ecran.MemEcrSais();
      ecran.ConsCpt(NCpt);
      ecran.ResEcrSais();
      Choisi = true;
      if (champ) continue;
    }

    // Check: an existing number, else the start of a name.
    const std::string v = TrimEnd(NCpt);
    if (v.empty() || EstRetour(TR)) return;
    if (LireCompte(d, v)) break;
    const bool nom = UneCleCommencePar(d.NBa(CgIndex::Pca), v, kNomCompte);
    // Neither a number nor the start of a name: asked again, saying why.
    if (champ && !nom) {
      ecran.MotifRefus("Compte " + v + " Inconnu au Plan Comptable (F7 Choix par Racine)");
    }
    if (nom) {
      std::string choix = v;
      ChoixCptRacine(d, "A", choix, "[]");
      Choisi = true;
      if (!TrimEnd(choix).empty()) {
        NCpt = choix;
        if (champ) ecran.ConsDon(I, NCpt);
        break;
      }
    }
    if (!champ) break;
  }

  // End: the account read once more for its name.
  if (LireCompte(d, TrimEnd(NCpt))) {
    NomTrouve = d.buf.NOMPC;
  } else if (!champ) {
    ecran.Message("Information", "Anomalie sur No Cpt", "@" + NCpt + "@ Inconnu");
    NCpt.clear();
  } else {
    SystemFileService().Anomalie("No de Compte " + NCpt + " Inconnu ", "SaiPC", false);
  }
}

}  // namespace ky
