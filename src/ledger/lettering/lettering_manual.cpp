// The manual lettering's rules on the table: marks, totals and their settling.
#include "ledger/lettering/lettering_manual.h"

#include <algorithm>
#include <cmath>

#include "ledger/core/util/cg_amounts.h"
#include "platform/base/cp1252.h"
#include "platform/sysfile/SystemFileService.h"

namespace ky {
namespace {

// Keeps the signed cent totals of a lettering list in step with the marks typed on its lines. For
// a new "+", "*" or "/", MarqueLigne books the mark first and then takes off what the cell showed
// before, through helpers that adjust the same totals. LetPlus and LetJustif test those totals to
// turn marks into lettering. OuvreListe and TotauxListe have to run before the first mark, because
// the later steps adjust the totals instead of recounting them.
double Mt(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

bool EstCode(const std::string& c) {
  return !c.empty() && c != "+" && c != "*" && c != "/" && c != "-";
}

bool Retire(std::vector<std::int32_t>& liste, std::int32_t I) {
  auto it = std::find(liste.begin(), liste.end(), I);
  if (it == liste.end()) return false;
  liste.erase(it);
  return true;
}

}  // namespace

ListeLettrage& EtatListe() {
  static ListeLettrage l;
  return l;
}

void OuvreListe(TableLettrage& t, ListeLettrage& l) {
  l.ModifManuelle = l.ModifAuto = false;
  l.VoirLettres = true;
  l.CodeAvant.clear();
  t.ListeCodesLet.Vide();
}

void TotauxListe(TableLettrage& t, ListeLettrage& l) {
  const auto partiel = static_cast<std::int64_t>(std::llround(t.SoldePartiel * 100.0));
  l.TotSoldeLet = l.TotPartiel = partiel;
  l.TotNonLet = l.TotPlus = l.TotJustif = 0;
  t.ListePlus.clear();
  t.ListeJustif.clear();
  for (const EltLet& x : t.elements) {
    // A lettered line counts in TotSoldeLet alone. With SoldePartiel 0, an open debit of 100.00
    // and a partial credit of 30.00 give TotNonLet 10000, TotPartiel -3000 and TotSoldeLet 7000.
    if (x.DATLETL == 0) (x.DATLETPL != 0 ? l.TotPartiel : l.TotNonLet) += x.Signe();
    l.TotSoldeLet += x.Signe();
  }
}

void DelettreLigne(TableLettrage& t, ListeLettrage& l, const std::string& Mark, std::int32_t I) {
  const std::int32_t d = t[I].DATLETL;
  for (std::int32_t j = 1; j <= t.NbLet(); ++j) {
    EltLet& x = t[j];
    if (x.DATLETL != d) continue;
    x.DATLETL = 0;
    l.TotNonLet += x.Signe();
    // With "-" on the credit of 40.00 in a group of debit 100.00, credit 60.00 and credit 40.00,
    // the first two become "+" and add 4000 to TotPlus.
    if (Mark == "-" && j != I) {
      t.ListePlus.push_back(j);
      l.TotPlus += x.Signe();
    }
  }
  l.ModifManuelle = true;
}

void AnnulePartiel(TableLettrage& t, ListeLettrage& l, std::int32_t I) {
  t[I].DATLETPL = 0;
  l.ModifManuelle = true;
  l.TotPartiel -= t[I].Signe();
}

void RetirePlus(TableLettrage& t, ListeLettrage& l, std::int32_t I) {
  // A line missing from the list is reported and the total stays as it was, so list and total
  // still agree.
  if (!Retire(t.ListePlus, I)) {
    SystemFileService().Anomalie("Lettré Non Trouvé"_cp, "LETMANUEL", true);
    return;
  }
  l.TotPlus -= t[I].Signe();
}

void RetireJustif(TableLettrage& t, ListeLettrage& l, std::int32_t I) {
  if (!Retire(t.ListeJustif, I)) {
    SystemFileService().Anomalie("Justification Non Trouvé"_cp, "LETMANUEL", true);
    return;
  }
  l.TotJustif -= t[I].Signe();
}

bool MarqueLigne(TableLettrage& t, ListeLettrage& l, std::int32_t I, const std::string& c) {
  const std::string& avant = l.CodeAvant;
  if (c == avant) return true;
  if (!c.empty() && c != "*" && c != "+" && c != "-" && c != "/") return false;
  // What the line loses of its former state.
  auto quitte = [&](const char* sauf) {
    if (avant == "+" && std::string(sauf) != "+") RetirePlus(t, l, I);
    if (avant == "*" && std::string(sauf) != "*") RetireJustif(t, l, I);
    if (avant == "/" && std::string(sauf) != "/") AnnulePartiel(t, l, I);
    if (EstCode(avant)) DelettreLigne(t, l, "", I);
  };
  if (c == "-") {
    // Refused before anything is touched, as the caller has the cell typed again.
    if (!EstCode(avant)) return false;
    DelettreLigne(t, l, "-", I);
  } else if (c == "+") {
    t.ListePlus.push_back(I);
    l.TotPlus += t[I].Signe();
    quitte("+");
  } else if (c == "*") {
    t.ListeJustif.push_back(I);
    l.TotJustif += t[I].Signe();
    quitte("*");
  } else if (c == "/") {
    l.TotPartiel += t[I].Signe();
    t[I].DATLETPL = t[I].DATL;
    l.ModifManuelle = true;
    quitte("/");
  } else {
    quitte("");
  }
  return true;
}

bool LetPlus(TableLettrage& t, ListeLettrage& l) {
  if (t.ListePlus.empty() || l.TotPlus != 0) return false;
  std::vector<std::int32_t> plus = t.ListePlus;
  std::sort(plus.begin(), plus.end());
  const std::int32_t date = t[plus.back()].DATL;
  for (std::int32_t k : plus) t[k].DATLETL = date;
  t.ListePlus.clear();
  l.ModifManuelle = true;
  return true;
}

bool LetJustif(TableLettrage& t, ListeLettrage& l, const SuiviLettrage& suivi) {
  // With a balance of 7000 and no partial total, "*" lines worth 7000 pass and 5000 do not.
  if (t.ListeJustif.empty() || l.TotJustif - (l.TotSoldeLet - l.TotPartiel) != 0) return false;
  // The "*" lines are passed as the ones to leave out, so their list can be emptied only after
  // this call.
  if (LetAuto(t, l.methodes, 0, t.ListeJustif, suivi).Lettre) l.ModifAuto = true;
  t.ListeJustif.clear();
  t.ListePlus.clear();
  l.TotJustif = l.TotPlus = 0;
  l.ModifManuelle = true;
  return true;
}

void LetAutoListe(TableLettrage& t, ListeLettrage& l, const SuiviLettrage& suivi) {
  if (LetAuto(t, l.methodes, 0, {}, suivi).Lettre) l.ModifAuto = true;
}

void ToutPartiel(TableLettrage& t, ListeLettrage& l) {
  for (std::int32_t i = 1; i <= t.NbLet(); ++i) {
    EltLet& x = t[i];
    if (x.DATLETL != 0 || t.DansPlus(i) || t.DansJustif(i)) continue;
    l.TotPartiel += x.Signe();
    x.DATLETPL = x.DATL;
    l.ModifManuelle = true;
  }
}

std::string LigneMarques(const ListeLettrage& l, const TableLettrage& t) {
  std::string s;
  if (!t.ListePlus.empty()) s = "Lettrés "_cp + FormMtSens(Mt(l.TotPlus));
  if (!t.ListeJustif.empty()) {
    if (!s.empty()) s += " - ";
    s += "Justifications " + FormMtSens(Mt(l.TotJustif));
    // The same remainder that LetJustif wants at zero: balance 70.00, partial 0 and "*" 50.00 show
    // a difference of 20.00.
    const std::int64_t d = l.TotSoldeLet - l.TotPartiel - l.TotJustif;
    if (d != 0) s += " => Différence "_cp + FormMtSens(Mt(d));
  }
  return s;
}

// The list screen inserts a note right after the leading "Let Partiel", counting its length, so a
// change of that wording must be made there as well.
std::string LignePartiel(const ListeLettrage& l) {
  if (l.TotPartiel == 0) return "";
  return "Let Partiel " + FormMtSens(Mt(l.TotPartiel)) + " + Non Let Partiel " +
         FormMtSens(Mt(l.TotSoldeLet - l.TotPartiel)) + " = Solde " + FormMtSens(Mt(l.TotSoldeLet));
}

}  // namespace ky
