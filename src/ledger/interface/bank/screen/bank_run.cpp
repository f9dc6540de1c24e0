// The bank statement run "Intégrations Bancaires": the bank chosen, the table taken up from the
// resume file or read from a statement, the grid in which each operation gets its account (with
// the procedures the choice list calls back by name), then the table posted (bank_post.h).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/consult/search/rech_montant.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/interface/bank/bank.h"
#include "ledger/interface/bank/bank_duplicates.h"
#include "ledger/interface/bank/bank_post.h"
#include "ledger/interface/bank/screen/bank_screens.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/object.h"
#include "platform/base/text_fit.h"
#include "platform/base/value.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/screen/display.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/context/message_box.h"
#include "treebase/KyBa.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// The run's state, kept while the grid calls back.
struct EtatBQ {
  CgData* d = nullptr;
  BanqueContexte c;
  TableBQ table;        // on disk: the grid asks for the lines of its pages only
  bool grille = false;  // the grid is on the screen
  std::int32_t ligne = 1, dla = 0;
};

EtatBQ& Etat() {
  static EtatBQ e;
  return e;
}

// Whether the statement chosen is a plain file (not a link) of the bank's folder or of one of its
// sub-folders.
bool DansDossierBanque(const std::string& chemin, const std::string& dossier) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p(NomDisque(chemin));
  if (!fs::is_regular_file(fs::symlink_status(p, ec))) return false;
  const fs::path ici = fs::weakly_canonical(p.parent_path(), ec);
  if (ec) return false;
  const fs::path racine = fs::weakly_canonical(fs::path(NomDisque(dossier)), ec);
  if (ec) return false;
  auto r = racine.begin();
  auto x = ici.begin();
  for (; r != racine.end() && x != ici.end() && *r == *x; ++r, ++x) {
  }
  return r == racine.end() || (r->empty() && std::next(r) == racine.end());
}

std::shared_ptr<KyChoix> Choix() {
  auto c = std::dynamic_pointer_cast<KyChoix>(KyDec().DllChoix());
  return c ? c : std::make_shared<KyChoix>();
}

bool DansTable(std::int32_t L) { return L >= 1 && L <= Etat().table.Nombre(); }
LigneBQ Ligne(std::int32_t L) { return Etat().table.Ligne(L); }

// Name and VAT of line L shown in its cells while the grid is on the screen.
void MontreCellules(std::int32_t L, const LigneBQ& l) {
  if (!Etat().grille) return;
  auto ch = Choix();
  ch->AfficheChaineChoix(L, ch->NoColChoix("Nom du Compte"), l.nomCompte);
  ch->AfficheChaineChoix(L, ch->NoColChoix("Tva"), TvaGrilleBQ(l.tva));
  ch->AfficheChaineChoix(L, ch->NoColChoix("Cpt Tva"), l.cptTva);
}

std::string Boite(const std::string& titre, const std::string& texte) {
  return CgEcran().Message("Information", titre, texte);
}

// The refused statement on the screen: its faults, each also in the anomaly file.
void MontreRefus(const LectureReleve& r) {
  KySaisie ks;
  SystemFileService sf;
  BracketListService bl;
  for (const ErreurReleve& e : r.erreurs) sf.Anomalie(e.Texte(), "IB", false);
  std::string bloc = "[]";
  bl.AdjQList(bloc, "Relevé Refusé : rien n'est Intégré - "_cp + std::to_string(r.erreurs.size()) +
                        " Erreur(s), liste complète dans :"_cp);
  bl.AdjQList(bloc, sf.CheminAnomalies());
  for (std::size_t i = 0; i < std::min<std::size_t>(10, r.erreurs.size()); ++i) {
    bl.AdjQList(bloc, r.erreurs[i].TexteEcran().substr(0, 90));
  }
  if (r.erreurs.size() > 10) bl.AdjQList(bloc, "...");
  ks.EffaceEcran(false);
  ks.Titre("Intégrations Bancaires"_cp);
  ks.AffPos(3, 1);
  ks.AffBloc("N", bloc, "S", false, true, false);
  ks.Attente();
}

// The integration's progress: the line in hand, at most every 50 ms.
class SuiviBanque : public IntegSuivi {
 public:
  void Ligne(Passe, std::int32_t n, std::int32_t N, const TampLigne&) override {
    if (n != N && n % 50 != 1) return;
    KySaisie().AfficheCentre(3, "N", "Ligne No " + std::to_string(n) + " / " + std::to_string(N),
                             true);
    Display::Get().Refresh();
  }
};

// Step 9: the grid until every line has its account, or it is abandoned (false).
bool Grille(CgData& d, const std::string& titre) {
  EtatBQ& e = Etat();
  KyDec kd;
  e.ligne = 1;
  e.dla = 0;
  for (;;) {
    // Labels the ledger cannot hold whole are shown cut, and the user told so, before the grid.
    const std::string coupes = TexteLibellesCoupesBQ(CoupeLibellesBQ(e.table));
    if (!coupes.empty()) Boite("Libellés Coupés"_cp, coupes);
    std::string p = "G", retour;
    std::int32_t nc = e.ligne;
    Choix()->ChoixListeDemande(
        titre, EnteteGrilleBQ(), e.table.Nombre(),
        [](std::int32_t n) { return LigneGrilleBQ(Etat().table.Ligne(n)); }, p, nc, "[]",
        "ProcIBInit", "No Compte", "ProcIBAv", "ProcIBAp", 0, retour, e.dla);
    e.grille = false;
    if (retour == "ReCalcul" && !kd.AbandonSaisie()) continue;
    if (retour == "ReCalculAvecRed" && !kd.AbandonSaisie()) {
      e.c.regles = ReglesBanque(d, e.c.banque.CBQ);
      MotsClesLignes(e.c, e.table);
      continue;
    }
    if (retour == "Abandon" || p == "A" || kd.AbandonSaisie()) return false;
    // Validated: every line must have its account.
    std::int32_t sans = 1;
    while (sans <= e.table.Nombre() && !e.table.Ligne(sans).compte.empty()) ++sans;
    if (sans > e.table.Nombre()) return true;
    e.ligne = sans;
    e.dla = 0;
  }
}

// The grid's start: the help lines at the bottom.
void IBInit() {
  KySaisie ks;
  Etat().grille = true;
  ks.AffPos(ks.NbLigne() - 1, 1);
  std::string aide =
      "[[[Bleu,F2 Repetition No de Cpt - Rac No ou Nom Cpt Possible - F5 Creation de Cpt]],"
      "[[Bleu,F7 Recherche du Debit/Credit - F8 Saisie des Mots Clés (Libellé Copié) - F9 "
      "Consultation Cpt]]]"_cp;
  ks.AffBloc("B", aide, "D", true, true, true);
}

// Before the cell: the name and VAT of the account it holds, when it is not the line's.
void IBAv(std::int32_t L, std::string& C) {
  if (!DansTable(L)) return;
  LigneBQ l = Ligne(L);
  if (Trim(C).empty() || Trim(C) == l.compte) return;
  LigneBQ essai = l;
  CompteLigneBQ(Etat().c, essai, C);
  l.tva = essai.tva;
  l.cptTva = essai.cptTva;
  Etat().table.Remplace(L, l);
  MontreCellules(L, essai);
}

// After the cell, by the key that ended it; then the account checked against the chart.
void IBAp(std::int32_t L, std::string& C, std::int16_t& TR, std::int32_t DLA) {
  KyDec kd;
  EtatBQ& e = Etat();
  CgData& d = *e.d;
  e.ligne = L;
  e.dla = DLA;
  if (!DansTable(L)) return;
  LigneBQ l = Ligne(L);
  auto ch = Choix();
  if (TR == kd.F5()) {
    ch->ChoixVisible(false);
    e.grille = false;
    std::string num = Trim(C), nom;
    CgEcran().EntPC(num, nom, false);
    if (!num.empty()) C = num;
    ch->ChoixVisible(true);
    TR = kTrReCalcul;
  } else if (TR == kd.F7()) {
    const std::string montant = TvaGrilleBQ(l.debit + l.credit);
    std::string compte;
    ch->ChoixVisible(false);
    RechMvtJournaux(d, montant, compte);
    ch->ChoixVisible(true);
    e.grille = false;
    C = compte;
    TR = kTrReCalcul;
  } else if (TR == kd.F8()) {
    ch->ChoixVisible(false);
    e.grille = false;
    std::string code = e.c.banque.CBQ;
    // The label lines proposed for a keyword: the statement's, not the mark of a date taken from
    // the label.
    LigneBQ propose = l;
    std::erase_if(propose.libelles, EstMarqueDateBQ);
    EntEIB(d, code, LibellesBQ(propose, ","));
    // The rules screen used the bank's buffers: they hold this bank again.
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::IB), e.c.banque.CBQ, d.NF(CgFile::IB), trouve);
    ch->ChoixVisible(true);
    TR = kTrReCalculAvecRed;
    return;
  } else if (TR == kd.F2() && L > 1) {
    std::int32_t i = L - 1;
    LigneBQ avant = Ligne(i);
    while (i > 0 && avant.date.empty()) avant = Ligne(--i);
    if (i > 0 && !avant.compte.empty()) {
      C = avant.compte;
      TR = kd.FB();
    }
  } else if (TR == kd.F9() || !Trim(C).empty()) {
    const bool f9 = TR == kd.F9();
    if (f9) {
      TR = kd.F3();
      ch->ChoixVisible(false);
      e.grille = false;
    }
    bool choisi = false;
    std::string nom;
    std::string c = Trim(C);
    SaiPC(d, "", c, true, TR, "", false, choisi, nom);
    // The consultation only shows accounts: when it gives none back the cell keeps its own.
    if (!f9 || !Trim(c).empty()) C = c;
    if (f9) ch->ChoixVisible(true);
    if (choisi) {
      e.grille = false;
      TR = kTrReCalcul;
    }
  }
  // The account checked: one not in the chart is cleared from the cell; the line takes the cell's
  // account (none when the cell was emptied).
  const std::string compte = Trim(C);
  bool trouve = false;
  if (!compte.empty() && compte.size() <= 10) {
    KyBa().LectCle(d.NBa(CgIndex::Pc), FitLeft(compte, 10), d.NF(CgFile::Pc), trouve);
  }
  if (!trouve) C.clear();
  CompteLigneBQ(e.c, l, trouve ? compte : "");
  e.table.Remplace(L, l);
  MontreCellules(L, l);
}

}  // namespace

void AddBanqueMembers(MemberTable& m) {
  m.Add("ProcIBInit", [](Object&, std::span<Value>) -> Value {
    IBInit();
    return {};
  });
  m.Add("ProcIBAv", [](Object&, std::span<Value> a) -> Value {
    if (a.size() < 2) return {};
    std::string c = AsText(a[1]);
    IBAv(static_cast<std::int32_t>(AsDouble(a[0])), c);
    a[1] = c;
    return {};
  });
  m.Add("ProcIBAp", [](Object&, std::span<Value> a) -> Value {
    if (a.size() < 4) return {};
    std::string c = AsText(a[1]);
    auto tr = static_cast<std::int16_t>(AsLong(a[2]));
    IBAp(static_cast<std::int32_t>(AsDouble(a[0])), c, tr, static_cast<std::int32_t>(AsLong(a[3])));
    a[1] = c;
    a[2] = std::int64_t{tr};
    a[3] = std::int64_t{Etat().dla};
    return {};
  });
}

namespace {

// An earlier run cut short, settled first; false when the run goes no further (a buffer not
// integrated goes to the integration).
bool RepriseAvantTout() {
  switch (RepriseBanque()) {
    case EtatBanque::AIntegrer:
      // Answered Annuler, the program leaves with nothing read, posted or chained.
      if (!IntegrerTampAvant("Intégrations Bancaires"_cp, "l'Import des Relevés Bancaires"_cp)) {
        return false;
      }
      RecordFileService().FermeFichiers();
      KyDec().ProgAChainer() = "IntegCKy";
      return false;
    case EtatBanque::TableRendue:
      Boite("Intégrations Bancaires"_cp,
            "L'écriture du Fichier d'Interface a été interrompue : rien n'a été intégré. La "
            "Saisie du Relevé peut être reprise."_cp);
      break;
    case EtatBanque::Libre:
      break;
  }
  return true;
}

// The bank proposed: the only one there is, else none.
std::string BanqueProposee(CgData& d) {
  BracketListService bl;
  std::string numeros;
  KyBa().ListeHomonymeCle(d.NBa(CgIndex::IB), "", numeros, false);
  if (bl.NbListe(numeros) != 1) return "";
  std::string no;
  bl.ElemListe(numeros, 1, no);
  RecordFileService().LireEnr(d.NF(CgFile::IB), std::atoi(no.c_str()));
  return TrimEnd(d.buf.CBQ);
}

// Steps 1 and 2: the bank (its record left in the buffers), then whether the table left by the
// last run is taken up (`reprise`) or destroyed. False when the screen is left.
bool ChoisitBanque(CgData& d, KySaisie& ks, bool& reprise) {
  KyDec kd;
  RecordFileService rf;
  std::string code = BanqueProposee(d);
  for (;;) {
    std::int16_t tr = 0;
    ks.MesSD("CBQ", "N", "F8 Choix par Consultation");
    ks.Sai("CBQ", code, tr, false, "[]", "B");
    if (tr == kd.F8()) {
      code = TrimEnd(ChoixIB(d));
      if (code.empty()) continue;
      ks.ConsDon("CBQ", code);
    }
    if (EstAbandon(tr) || kd.AbandonSaisie() || EstRetour(tr) || Trim(code).empty()) {
      return false;
    }
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::IB), FitLeft(Trim(code), 6), d.NF(CgFile::IB), trouve);
    if (!trouve) continue;
    if (!rf.ExisteFichier(CheminMemNoCpt())) return true;
    ks.MesSD("R", "B", "Non (Nouveau Fichier) => Destruction de l'Ancienne Saisie");
    std::string r = "O";
    ks.Sai("R", r, tr, false, "[]", "B");
    if (EstAbandon(tr) || kd.AbandonSaisie()) return false;
    if (EstRetour(tr)) continue;
    if (r == "O") {
      reprise = true;
    } else {
      rf.SupprimeFichier(CheminMemNoCpt());
    }
    return true;
  }
}

// The statement chosen in the bank's folder (the data folder when none is set); empty, with its
// box said, when there is none to read.
std::string ChoisitReleve(const ParamsBanque& p) {
  KyDec kd;
  const std::string controle = ControleParamsBanque(p);
  if (!controle.empty()) {
    Boite(controle == kTexteIncompatibiliteBQ ? "Pb de Compatibilité"_cp
                                              : "Paramètres de la Banque"_cp,
          controle);
    return "";
  }
  Boite("Choix du Fichier", "Vous allez indiquer l'emplacement du Fichier " + p.TypFBQ);
  const std::string dossier = p.RepFichBQ.empty() ? kd.DirFich() : p.RepFichBQ;
  std::string chemin;
  if (kd.DllApplication()) {
    std::vector<Value> args{Value(std::string("Interface Compta|*.*")), Value(dossier),
                            Value("*." + p.TypFBQ), Value(dossier)};
    chemin = AsText(CallByNameV(kd.DllApplication(), "ExplorateurFichier", std::move(args)));
  }
  if (chemin.empty() || !RecordFileService().ExisteFichier(chemin)) return "";
  if (!DansDossierBanque(chemin, dossier)) {
    Boite("Choix du Fichier", "Le Fichier @"_cp + chemin + "@ n'est pas dans le Dossier @"_cp +
                                  dossier + "@ des Paramètres de la Banque"_cp);
    return "";
  }
  return chemin;
}

// Step 3: the journal of the bank, "I" and its code; its title for the grid, or nullopt (said)
// when the journal does not exist.
std::optional<std::string> TitreJournal(CgData& d, const std::string& journal,
                                        const std::string& chemin) {
  bool existe = false;
  KyBa().LectCle(d.NBa(CgIndex::Ja), FitLeft(journal, 6), d.NF(CgFile::Ja), existe);
  if (!existe) {
    Boite("Journal Inconnu", "Le Journal @" + journal +
                                 "@ a Une Seule Colonne No @D@ n'Existe pas. Vous devez le "
                                 "créer pour integrer le Fichier "_cp +
                                 chemin);
    return std::nullopt;
  }
  return "Integration Bancaire Journal : " + TrimEnd(d.buf.CODJA) + " " + TrimEnd(d.buf.NOMJA);
}

// Steps 4 to 8: the run's table filled, from the statement read whole (refused with its faults)
// or from the lines taken up; false when there is nothing to show in the grid.
bool RemplitTable(KySaisie& ks, EtatBQ& e, const std::string& chemin,
                  std::optional<std::vector<LigneBQ>>& reprises) {
  if (!reprises) {
    ks.AfficheCentre(3, "N", "Lecture du Relevé "_cp + chemin, true);
    Display::Get().Refresh();
    const LectureReleve r = LitFichierReleve(e.c, chemin, [&e](LigneBQ&& l) { e.table.Ajoute(l); });
    if (!r.Acceptee()) {
      MontreRefus(r);
      return false;
    }
    // The reading's line goes: a box shown next never has its path beside it.
    ks.EffaceEcran(false);
    ks.Titre("Intégrations Bancaires"_cp);
  } else {
    e.table.Prend(*reprises);
    reprises.reset();
  }
  if (e.table.Vide()) {
    Boite("Intégrations Bancaires"_cp, "Aucune Opération dans le Relevé "_cp + chemin);
    return false;
  }
  return true;
}

// Step 10: the table posted through the buffer and the integration; the text of its box.
std::string PosteTable(CgData& d, KySaisie& ks, EtatBQ& e, const std::string& journal,
                       const std::string& chemin, const EmpreinteReleve* empreinte) {
  ks.EffaceEcran(false);
  ks.Titre("INTEGRATION DANS LA COMPTA K-Y");
  SuiviBanque suivi;
  ResultatBanque res;
  {
    UpdateNotices notices;
    res = IntegreTable(d, e.c.banque, journal, LignesBQ::De(e.table), suivi);
  }
  std::string texte = res.message;
  if (res.etat == ResultatBanque::Integre) {
    texte += " - Le Relevé est Intégré."_cp;
    if (empreinte) {
      try {
        NoteReleveIntegre(journal, *empreinte, std::filesystem::path(chemin).filename().string(),
                          DateService().DateJour());
      } catch (const KyError& er) {
        texte += " La Liste des Relevés Intégrés n'a pu être Complétée : "_cp + er.Description();
      }
    }
  } else if (res.etat == ResultatBanque::Refuse) {
    texte += " - Rien n'est Intégré : la Saisie du Relevé est conservée pour la Reprise."_cp;
    for (const IntegErreur& er : res.integration.verification.erreurs) {
      if (er.bloquante) {
        texte += " @" + er.message + (er.valeur.empty() ? "" : " : " + er.valeur) + "@";
        break;
      }
    }
  }
  return texte;
}

}  // namespace

void IntegBanque(CgData& d) {
  KySaisie ks;
  EtatBQ& e = Etat();
  e.d = &d;
  e.grille = false;
  if (!RepriseAvantTout()) return;
  ks.EffaceEcran(false);
  ks.Titre("Intégrations Bancaires"_cp);
  std::string champs = "[[CBQ,Code de la Banque,A,6],[R,Recuperation Ancienne Saisie,B]]";
  ks.Mates(champs);
  bool reprise = false;
  if (!ChoisitBanque(d, ks, reprise)) return;
  e.c = ContexteBanque(d, "CalNomPCetTva");
  const ParamsBanque& p = e.c.banque;
  std::string chemin;
  std::optional<std::vector<LigneBQ>> reprises;  // the lines of the resume file taken up
  if (reprise) {
    std::string defaut;
    reprises.emplace();
    if (!LitMemNoCpt(*reprises, defaut)) {
      Boite("Reprise Impossible", "Le Fichier de Reprise @"_cp + CheminMemNoCpt() +
                                      "@ est Illisible (" + defaut + "). Il est conservé."_cp);
      return;
    }
  } else {
    chemin = ChoisitReleve(p);
    if (chemin.empty()) return;
  }
  const std::string journal = "I" + Trim(p.CBQ);
  const std::optional<std::string> titre = TitreJournal(d, journal, chemin);
  if (!titre) return;
  // The table goes to disk; memory keeps the lines in hand only.
  struct Vide {
    ~Vide() { Etat().table.Efface(); }
  } vide;
  e.table.Efface();
  if (!RemplitTable(ks, e, chemin, reprises)) return;
  // A statement already posted in this journal (the same file, or operations the journal holds
  // already) is named before the grid, Annuler proposed: answered so, nothing is kept or posted.
  EmpreinteReleve empreinte;
  const bool avecEmpreinte = !reprise && EmpreinteFichier(chemin, empreinte);
  {
    const std::string deja = avecEmpreinte ? ReleveDejaIntegre(journal, empreinte) : "";
    const std::string question = TexteDoublonsBQ(
        journal, deja, OperationsDejaPassees(d, p.NCBQ, journal, LignesBQ::De(e.table)));
    if (!question.empty() &&
        BoiteMessage("Avertissement", "Relevé déjà Intégré"_cp, question, "Annuler") != "Ok") {
      return;
    }
  }
  // 9. The grid; an abandon keeps the table for the next run.
  if (!Grille(d, *titre)) {
    EcritMemNoCpt(LignesBQ::De(e.table));
    return;
  }
  Boite("Intégrations Bancaires"_cp,
        PosteTable(d, ks, e, journal, chemin, avecEmpreinte ? &empreinte : nullptr));
}

}  // namespace ky
