// The rebuild of chosen data files: every file checked against the dictionary first, then,
// file by file, its compaction, the re-linking of its chains, the refilling of its indexes and
// of its line files' indexes, all written beside the old files and put in place together.
#include <algorithm>
#include <set>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/chains/ChainService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "system/rebuild/Reconstruction.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// One index to refill: its dictionary description, the key elements resolved from it, and the
// number and path of the open index it will replace. PrepareFichier fills it and Arbre reads it.
struct PlanArbre {
  std::string nom;  // right-trimmed NOMT
  char nature = 'P';
  int lc = 0;
  std::string lcle;
  std::vector<ElementCle> elements;
  std::int16_t nba = 0;
  std::string chemin;
  bool compose = false;  // the application composes its keys
};

// A data file or line file with its indexes, copied out of the dictionary so that later dictionary
// reads cannot change a plan already made. `nf` is the open file the old records are read from;
// `chemin` is both the base of the work file's name and the target of its rename.
struct PlanFichier {
  std::string nom;     // as listed: "01ECRIT.DAT"
  std::string base;    // the name found in the dictionary
  std::string nomfic;  // NOMFIC, right-trimmed
  bool parEnt = true;
  int lr = 0;
  std::int16_t nf = 0;
  std::string chemin;
  std::vector<PlanArbre> arbres;
};

// A line file hanging from the header file. The four numbers are positions, from 1, of
// three-character links: `pnea` (previous line) and `pnes` (next line) in the line record, `ppe`
// (first line) and `pde` (last line) in the header record.
struct PlanChaine {
  PlanFichier ligne;
  int pnea = 0, pnes = 0, ppe = 0, pde = 0;
};

struct Plan {
  PlanFichier f;
  std::vector<PlanChaine> chaines;
};

// A number that is not negative gets a leading blank (12 gives " 12", -3 gives "-3"), so the
// messages below join their text to it without a blank of their own.
std::string Num(std::int64_t n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

std::string Upper(std::string s) {
  KyNbCh::MinMaj(s);
  return s;
}

// Gives 0 for an empty text, for one holding anything but digits, and for more than nine digits,
// which keeps std::stoi within an int. PrepareFichier refuses a record length of 0, so an
// unreadable length ends as a refusal.
int Valeur(std::string_view v) {
  const std::string t(KyNbCh::FRD(v));
  if (t.empty() || t.size() > 9 ||
      !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  return std::stoi(t);
}

bool ToutNul(const std::string& r) {
  return std::all_of(r.begin(), r.end(), [](char c) { return c == '\0'; });
}

// Exactly three characters, the width of a link: Relie writes it over a link in place, and another
// width would shift the rest of the record.
const std::string kAucun = "   ";  // a link to no record

// Does the rebuild of one plan at a time. Prepare only reads the dictionary and the open files and
// returns a reason for refusal or an empty text; Execute then writes the work files and has them
// put in place; Abandonne must follow an Execute that threw. Execute and its helpers share two
// lists, the work files still open and the pairs of work file and target, which is why one plan
// must be finished or abandoned before the next begins.
class Reconstructeur {
 public:
  Reconstructeur(const SuiviRecons& s, const ObjectRef& app) : suivi_(s), app_(app) {}

  void Ligne(const std::string& coul, const std::string& t) {
    // Each callback may be left empty by the caller; calling an empty std::function would throw,
    // hence the test here and in the two methods below.
    if (suivi_.ligne) suivi_.ligne(coul, t);
  }
  void Progres(const std::string& t) {
    if (suivi_.progres) suivi_.progres(t);
  }
  void Morceau(const std::string& t) {
    if (suivi_.morceau) suivi_.morceau(t);
  }

  // The file's description and everything its rebuild needs; "" when it can be rebuilt.
  std::string PrepareFichier(const std::string& nom, bool parNom, PlanFichier& p) {
    Dictionnaire& d = Dictionnaire::Get();
    RecordFileService rf;
    const std::string cp = KyDec().Cp();
    p.nom = nom;
    std::string base = RecordFileService::NomSansExt(nom);
    const std::string orig = base;
    bool found = false;
    // A listed name may begin with the company code, so the whole name is tried first and the name
    // without the code second: with code "01", "01ECRIT" is looked up, then "ECRIT". A name taken
    // from a chaining is a dictionary name already and is looked up as it stands.
    if (parNom) {
      found = d.LitFic(base) || d.LitFic(Upper(base));
      if (!found && !cp.empty() && KyNbCh::Racine(cp, base)) {
        base = base.substr(cp.size());
        found = d.LitFic(base) || d.LitFic(Upper(base));
      }
    } else {
      found = d.LitFic(base);
    }
    if (!found) {
      return orig + (base != orig ? " Ou " + base : std::string()) +
             " Fichier Inconnu dans Fic.dat ";
    }
    // LitFic leaves the record it found in d.c; what the plan needs is copied from there before
    // another lookup replaces it.
    p.base = base;
    p.nomfic = std::string(KyNbCh::FRD(d.c.NOMFIC));
    p.parEnt = d.c.DFE == "O";
    p.lr = Valeur(d.c.LONGENR);
    bool chain_ok = true;
    const std::vector<DictLigne> lignes = d.Lignes(&chain_ok);
    if (!chain_ok) return "Chaînage des Rubriques de "_cp + p.nomfic + " Rompu dans Lfic.dat";
    if (!parNom) p.nom = (p.parEnt ? cp : std::string()) + p.nomfic + ".Dat";
    p.nf = rf.NoFichier(p.nom);
    if (p.nf == 0) return "Fichier " + p.nom + " Non Ouvert";
    // Key and link positions are computed from the dictionary's lengths, and the work file is
    // created with this length, so a disagreement with the open file would misplace them all.
    if (p.lr <= 0 || rf.LongEnr(p.nf) != p.lr) {
      return "Longueur d'Enregistrement de " + p.nom + " :" + Num(p.lr) + " dans Fic.dat," +
             Num(rf.LongEnr(p.nf)) + " à l'Ouverture"_cp;
    }
    // The fields may leave the end of the record unused, but may not run past it.
    int used = 0;
    for (const DictLigne& l : lignes) used += l.longueur;
    if (used > p.lr) {
      return "Rubriques de " + p.nomfic + " Plus Longues que l'Enregistrement :" + Num(used);
    }
    p.chemin = rf.CheminFichier(p.nf);
    for (const DictArbre& a : d.Arbres(p.nomfic)) {
      PlanArbre t;
      t.nom = a.nom;
      t.nature = a.nature;
      t.lc = a.longCle;
      t.lcle = a.lcle;
      if (t.nature != 'P' && t.nature != 'S') return "B-Arbre " + t.nom + " : Nature Inconnue";
      const std::string m = DecritCle(a.lcle, lignes, t.nature == 'P', t.elements);
      if (!m.empty()) return "B-Arbre " + t.nom + " : " + m;
      // The pieces of a key must fill the declared length exactly: characters 1 to 3 of one field
      // and 2 to 5 of another give 3 + 4 = 7. As DecritCle refuses an empty description, `lc` is
      // at least 1 from here on, which Arbre relies on when it cuts composed keys.
      int lc = 0;
      for (const ElementCle& e : t.elements) lc += e.pf - e.pd + 1;
      if (lc != t.lc) {
        return "B-Arbre " + t.nom + " : Clé de Longueur"_cp + Num(lc) + " pour" + Num(t.lc) +
               " Déclarée"_cp;
      }
      t.nba = rf.NoFichier((p.parEnt ? cp : std::string()) + t.nom + ".Dab");
      if (t.nba == 0) return "B-Arbre " + t.nom + " Non Ouvert";
      t.chemin = rf.CheminFichier(t.nba);
      if (app_ && app_->HasMember("ArbreCompose")) {
        t.compose = AsBool(CallByNameV(app_, "ArbreCompose", {Value(t.nom)}));
      }
      p.arbres.push_back(std::move(t));
    }
    return {};
  }

  std::string Prepare(const std::string& nom, Plan& plan) {
    std::string m = PrepareFichier(nom, true, plan.f);
    if (!m.empty()) return m;
    Dictionnaire& d = Dictionnaire::Get();
    for (const DictChainage& ch : d.Chainages()) {
      if (ch.entete != plan.f.base) continue;
      PlanChaine pc;
      pc.pnea = ch.pnea;
      pc.pnes = ch.pnes;
      pc.ppe = ch.ppe;
      pc.pde = ch.pde;
      m = PrepareFichier(ch.ligne, false, pc.ligne);
      if (!m.empty()) {
        // A line file absent from the dictionary is reported and its chaining left out; any other
        // reason refuses the header file too. The test looks for words of PrepareFichier's own
        // message, so the two texts must change together.
        if (m.find("Fichier Inconnu") != std::string::npos) {
          SystemFileService().Anomalie("Fich Chainé Inconnu "_cp + ch.ligne, "ReConsBA", true);
          continue;
        }
        return "Chaînage "_cp + ch.ligne + " : " + m;
      }
      // A link takes three characters, so in a record of 100 the last position allowed is 98. The
      // two links of a record must also start at least 3 apart (10 and 13, not 10 and 12), or
      // writing one would overwrite part of the other.
      auto fits = [](int pos, int len) { return pos >= 1 && pos + 2 <= len; };
      if (!fits(pc.pnea, pc.ligne.lr) || !fits(pc.pnes, pc.ligne.lr) ||
          std::abs(pc.pnes - pc.pnea) < 3 || !fits(pc.ppe, plan.f.lr) || !fits(pc.pde, plan.f.lr) ||
          std::abs(pc.pde - pc.ppe) < 3) {
        return "Chaînage "_cp + ch.ligne + " : Positions des Pointeurs Incorrectes";
      }
      plan.chaines.push_back(std::move(pc));
    }
    return {};
  }

  // ---- The work --------------------------------------------------------------------------

  std::int16_t Travail(const std::string& cible, int lr) {
    RecordFileService rf;
    const std::string t = Remplacements::Travail(cible);
    // Removed first, so that no record of an earlier run's work file remains beyond the new ones.
    rf.SupprimeFichier(t);
    const std::size_t k = t.find_last_of('/');
    const std::string dir = k == std::string::npos ? std::string() : t.substr(0, k + 1);
    const std::string name = k == std::string::npos ? t : t.substr(k + 1);
    // The split is at the last dot: "01ECRIT.DAT.Rcs" is declared as the name "01ECRIT.DAT" with
    // the extension ".Rcs".
    const std::size_t dot = name.find_last_of('.');
    std::int16_t c = 0;
    rf.Donnee(false, name.substr(0, dot), lr, c, nullptr, {}, dir, name.substr(dot), false);
    ouverts_.push_back(c);
    return c;
  }

  // Live records of the data file copied in order into its work file.
  std::int32_t Compacte(const PlanFichier& p, std::int16_t t) {
    RecordFileService rf;
    Ligne("N", "Compactage des Enregistrements Supprimés de "_cp + p.nom);
    const std::int32_t n = rf.NbEnr(p.nf);
    std::int32_t w = 0, d = 0, nuls = 0, trous = 0;
    std::string rec;
    for (std::int32_t e = 1; e <= n; ++e) {
      rf.LireFichier(p.nf, e, rec);
      // All-nul records are held in `nuls` and counted as holes only when another record follows.
      // For A, nul, nul, B, nul the anomaly reports 2: the nul records at the end of a file are
      // dropped without a message.
      if (ToutNul(rec)) {
        ++nuls;
        continue;
      }
      if (nuls > 0) {
        trous += nuls;
        nuls = 0;
      }
      if (EstSupprime(rec)) {
        ++d;
        continue;
      }
      // Records are renumbered as they move up: with records 2 and 3 deleted, old record 4 becomes
      // 2. Every index holding the old numbers must therefore be refilled from the work file.
      rf.EcrireFichier(t, ++w, rec);
      if (w % 4096 == 0) Progres("Enregistrement traité"_cp + Num(e));
    }
    Ligne("N", " Nb Enregist Supprimés Déplacés en Fin de Fichier et à Nil"_cp + Num(d));
    if (trous > 0) {
      SystemFileService().Anomalie(
          "Enregistrements Vides dans "_cp + p.nom + " :" + Num(trous) + " (ignorés)"_cp,
          "CompEnrSup", true);
    }
    return w;
  }

  // The lines of every header, in header order, into the line work file; the header work
  // file gets the new pointers. Returns the number of lines.
  std::int32_t Relie(const PlanChaine& c, const std::string& entete, std::int16_t th,
                     std::int32_t nbh, std::int16_t tl) {
    // The headers come from their compacted work file, but their links still hold numbers of the
    // old line file, so chains are followed there. Each chain is gathered whole before it is
    // written, which puts its lines side by side in the new file.
    RecordFileService rf;
    const PlanFichier& l = c.ligne;
    Ligne("N", "Compactage des Enregistrements Supprimés de "_cp + l.nomfic);
    const std::int32_t nl = rf.NbEnr(l.nf);
    // Marks, by record number from 1, the lines already reached. A chain that loops or runs into
    // another header's lines meets a marked line and stops, so no line is copied twice and the
    // walk ends.
    std::vector<char> pris(static_cast<std::size_t>(nl) + 1, 0);
    std::int32_t w = 0, rompus = 0;
    std::string h, t;
    std::vector<std::string> lignes;
    for (std::int32_t e = 1; e <= nbh; ++e) {
      rf.LireFichier(th, e, h);
      lignes.clear();
      for (std::int32_t x = UnpackLink(std::string_view(h).substr(c.ppe - 1, 3)); x != 0;) {
        // A broken chain is cut at this point: the lines gathered before it are kept and relinked,
        // and those after it count as off any chain unless another header reaches them.
        if (x < 1 || x > nl || pris[static_cast<std::size_t>(x)]) {
          ++rompus;
          break;
        }
        pris[static_cast<std::size_t>(x)] = 1;
        rf.LireFichier(l.nf, x, t);
        if (EstSupprime(t) || ToutNul(t)) {
          ++rompus;
          break;
        }
        lignes.push_back(t);
        x = UnpackLink(std::string_view(t).substr(c.pnes - 1, 3));
      }
      const std::string prem = h.substr(c.ppe - 1, 3), dern = h.substr(c.pde - 1, 3);
      if (lignes.empty()) {
        // A header without lines is rewritten only if it still points somewhere, as when its chain
        // broke at the first line.
        if (UnpackLink(prem) != 0 || UnpackLink(dern) != 0) {
          h.replace(c.ppe - 1, 3, kAucun);
          h.replace(c.pde - 1, 3, kAucun);
          rf.EcrireFichier(th, e, h);
        }
        continue;
      }
      const std::int32_t first = w + 1;
      for (std::size_t i = 0; i < lignes.size(); ++i) {
        std::string& x = lignes[i];
        // `w` is the last number written until the write below raises it, so the previous line is
        // w and the next one w + 2. With w at 10 and three lines, they become 11, 12 and 13, with
        // previous links none, 11, 12 and next links 12, 13, none; the header then gets 11 and 13.
        x.replace(c.pnea - 1, 3, i == 0 ? kAucun : PackLink(w));
        x.replace(c.pnes - 1, 3, i + 1 < lignes.size() ? PackLink(w + 2) : kAucun);
        rf.EcrireFichier(tl, ++w, x);
      }
      h.replace(c.ppe - 1, 3, PackLink(first));
      h.replace(c.pde - 1, 3, PackLink(w));
      rf.EcrireFichier(th, e, h);
      Progres("Transfert Lignes de " + l.nomfic + " - Entête "_cp + entete + " Enr" + Num(e));
    }
    // Lines on no chain are dropped: said, never silently.
    std::int32_t orphelines = 0;
    for (std::int32_t x = 1; x <= nl; ++x) {
      if (pris[static_cast<std::size_t>(x)]) continue;
      rf.LireFichier(l.nf, x, t);
      // Lines that were deleted or all nul are no loss and are not counted.
      if (!EstSupprime(t) && !ToutNul(t)) ++orphelines;
    }
    if (orphelines > 0 || rompus > 0) {
      SystemFileService().Anomalie("Lignes Hors Chaînage Supprimées de "_cp + l.nom + " :" +
                                       Num(orphelines) + ", Chaînages Rompus :"_cp + Num(rompus),
                                   "ReConsChaine", true);
    }
    return w;
  }

  // The index refilled from the records 1 .. n of the work data file td.
  void Arbre(const PlanArbre& a, std::int16_t td, std::int32_t n) {
    RecordFileService rf;
    KyBa ba;
    Ligne("I", "Reconstruction de : " + a.nom + " B-Arbre " +
                   (a.nature == 'P' ? "Primaire" : "Secondaire") + " Clé de Longueur"_cp +
                   Num(a.lc));
    Ligne("B", "Liste des Clés à Reconstituer : "_cp + a.lcle);
    for (const ElementCle& e : a.elements) {
      Morceau("[ Pos" + Num(e.deb) + " Deb" + Num(e.pd) + " Fin" + Num(e.pf) + " ] ");
    }
    Ligne("N", "");
    const std::string tmp = Remplacements::Travail(a.chemin);
    rf.SupprimeFichier(tmp);
    std::int16_t c = 0;
    const std::size_t k = tmp.find_last_of('/');
    rf.DeclFichBA(tmp.substr(k + 1), c, tmp);
    // Noted as open before the tree is created, so that Abandonne closes it if anything below
    // throws.
    ouverts_.push_back(c);
    ba.Cre(c, static_cast<std::int16_t>(a.lc), std::string(1, a.nature), tmp);
    std::string rec;
    std::vector<std::string> cles;
    std::vector<Value> written;
    int coupes = 0;
    // Every key of the file first, then inserted in key order: each insertion then lands at
    // the right end of the tree, the engine's cheapest case.
    std::vector<std::pair<std::string, std::int32_t>> all;
    all.reserve(static_cast<std::size_t>(n));
    for (std::int32_t e = 1; e <= n; ++e) {
      rf.LireFichier(td, e, rec);
      if (a.compose) {
        CallByNameV(app_, "ClesArbre", {Value(a.nom), Value(rec), Value(std::string())}, &written);
        // The application returns the record's keys end to end in the third argument. They are cut
        // every `lc` characters, so 14 characters with a length of 7 give two keys; a remainder
        // shorter than a key is ignored.
        const std::string joined = written.size() > 2 ? AsText(written[2]) : std::string();
        cles.clear();
        for (std::size_t i = 0; i + static_cast<std::size_t>(a.lc) <= joined.size();
             i += static_cast<std::size_t>(a.lc)) {
          cles.push_back(joined.substr(i, static_cast<std::size_t>(a.lc)));
        }
      } else {
        ClesEnregistrement(rec, a.elements, cles, &coupes);
      }
      if (a.nature == 'P') {
        // One key per record, with the record's own number.
        if (cles.size() != 1) {
          SystemFileService().Anomalie("No Enreg Différént"_cp + Num(e) + Num(e), "RECONSBA",
                                       false);
        }
        if (!cles.empty()) all.emplace_back(std::move(cles[0]), e);
      } else {
        for (std::string& k2 : cles) all.emplace_back(std::move(k2), e);
      }
    }
    // Pairs sort by key, then by record number, so equal keys of a secondary index are inserted in
    // the order of their records.
    std::sort(all.begin(), all.end());
    std::int32_t done = 0;
    const std::int32_t total = static_cast<std::int32_t>(all.size());
    for (const auto& [k2, e] : all) {
      if (a.nature == 'P') {
        ba.InsNo(c, k2, e);
      } else {
        ba.InsS(c, k2, e);
      }
      if (++done % 4096 == 0 || done == total) {
        Progres("Enregistrement No" + Num(done) + " /" + Num(total));
      }
    }
    if (coupes > 0) {
      SystemFileService().Anomalie("Eléments de Liste Coupés dans "_cp + a.nom + " :" + Num(coupes),
                                   "ReConsBA", false);
    }
    Ligne("N", "");
    // Listed only once the index is completely filled; Execute hands this list to the renames.
    remplacements_.emplace_back(tmp, a.chemin);
  }

  void Execute(const Plan& p) {
    RecordFileService rf;
    remplacements_.clear();
    ouverts_.clear();
    std::string liste;
    for (const PlanArbre& a : p.f.arbres) liste += (liste.empty() ? "" : ",") + a.nom;
    Ligne("B", "Liste des B-Arbres : [" + liste + "]");
    // The order matters: Relie needs the compacted headers and their count, and it rewrites their
    // links, so the header file's indexes are filled only after every chaining has been relinked.
    const std::int16_t td = Travail(p.f.chemin, p.f.lr);
    const std::int32_t n = Compacte(p.f, td);
    remplacements_.emplace_back(Remplacements::Travail(p.f.chemin), p.f.chemin);
    std::vector<std::pair<std::int16_t, std::int32_t>> lignes;
    for (const PlanChaine& c : p.chaines) {
      const std::int16_t tl = Travail(c.ligne.chemin, c.ligne.lr);
      // Kept in the order of p.chaines, so that the loop over the line files' indexes finds each
      // work file and its record count by the same position.
      lignes.emplace_back(tl, Relie(c, p.f.nomfic, td, n, tl));
      remplacements_.emplace_back(Remplacements::Travail(c.ligne.chemin), c.ligne.chemin);
    }
    for (const PlanArbre& a : p.f.arbres) Arbre(a, td, n);
    for (std::size_t i = 0; i < p.chaines.size(); ++i) {
      for (const PlanArbre& a : p.chaines[i].ligne.arbres) {
        Arbre(a, lignes[i].first, lignes[i].second);
      }
    }
    // Everything on the disk and closed, then put in place together.
    rf.SynchroDisque();
    // Closed only after the flush above, because the one in Valide reaches open files only, and
    // before the renames, which Valide requires.
    for (std::int16_t c : ouverts_) rf.CloDonnee(c);
    ouverts_.clear();
    Remplacements r(JournalRecons(KyDec().DirEnt()));
    for (const auto& [t, c] : remplacements_) r.Ajoute(t, c);
    r.Valide();
    // The application's indexes now read the new files.
    KyBa ba;
    // Each index is opened again under the number it already had, so the application's own
    // variables stay valid.
    for (const PlanArbre& a : p.f.arbres) ba.OuvT(a.nba, a.chemin);
    for (const PlanChaine& c : p.chaines) {
      for (const PlanArbre& a : c.ligne.arbres) ba.OuvT(a.nba, a.chemin);
    }
  }

  // Work files left open by a run that stopped on an error.
  void Abandonne() {
    RecordFileService rf;
    for (std::int16_t c : ouverts_) {
      // A failure to close is ignored so that the other files are still closed and the first error
      // is the one the caller receives.
      try {
        rf.CloDonnee(c);
      } catch (const KyError&) {
      }
    }
    // Once the journal is written the work files belong to it (RepriseRecons).
    if (!rf.ExisteFichier(JournalRecons(KyDec().DirEnt()))) {
      for (const auto& [t, c] : remplacements_) rf.SupprimeFichier(t);
    }
    ouverts_.clear();
    remplacements_.clear();
  }

 private:
  // Held by reference: the caller's callbacks must outlive this object.
  const SuiviRecons& suivi_;
  ObjectRef app_;
  std::vector<std::int16_t> ouverts_;
  std::vector<std::pair<std::string, std::string>> remplacements_;
};

}  // namespace

// Works in three steps: the chosen names are reduced to the files that lead a rebuild, each is
// prepared into a plan or a refusal, and the plans are carried out one by one. A refusal does not
// hold back the other files.
ResultatRecons ReconstruitFichiers(const std::vector<std::string>& noms, const SuiviRecons& suivi,
                                   const ObjectRef& app) {
  ResultatRecons res;
  // The indexes being written are read again and again at their right edge: a block cache
  // for the run, the caller's setting back at the end.
  struct Cache {
    std::size_t before = RecordFileService::BlockCache();
    Cache() {
      // The cache is only ever raised: a caller's setting of 2000 or more is kept. The destructor
      // restores the earlier value even when a rebuild throws.
      if (before < 2000) RecordFileService::SetBlockCache(2000);
    }
    ~Cache() { RecordFileService::SetBlockCache(before); }
  } cache;
  Reconstructeur r(suivi, app);
  Dictionnaire& d = Dictionnaire::Get();
  const std::string cp = KyDec().Cp();
  // A line file of a chaining is rebuilt with its header, never alone.
  std::vector<DictChainage> chainages = d.Chainages();
  std::vector<std::string> ordre;
  std::set<std::string> vus;
  auto add = [&](const std::string& n) {
    // Names are compared without regard to case, so a header chosen together with its line files
    // is rebuilt once, at the place of the first of them.
    if (vus.insert(Upper(n)).second) ordre.push_back(n);
  };
  for (const std::string& nom : noms) {
    std::string base = Upper(RecordFileService::NomSansExt(nom));
    if (!cp.empty() && KyNbCh::Racine(Upper(cp), base)) base = base.substr(cp.size());
    const auto it = std::find_if(chainages.begin(), chainages.end(),
                                 [&](const DictChainage& c) { return Upper(c.ligne) == base; });
    // A line file is replaced by its header's listed name, made of the company code where the
    // dictionary asks for it, the dictionary name and ".DAT". If the header is not in the
    // dictionary, the name is kept as chosen.
    if (it != chainages.end() && d.LitFic(it->entete)) {
      add((d.c.DFE == "O" ? cp : std::string()) + std::string(KyNbCh::FRD(d.c.NOMFIC)) + ".DAT");
    } else {
      add(nom);
    }
  }
  // Everything checked before anything is touched.
  std::vector<Plan> plans;
  for (const std::string& nom : ordre) {
    Plan p;
    const std::string m = r.Prepare(nom, p);
    if (m.empty()) {
      plans.push_back(std::move(p));
    } else {
      res.refus.push_back(m);
    }
  }
  for (const Plan& p : plans) {
    try {
      r.Execute(p);
      ++res.fichiers;
    } catch (...) {
      // An error ends the whole run: the work files of this plan are closed and dropped as the
      // journal allows, the plans after it are not started, and files already put in place stay
      // rebuilt.
      r.Abandonne();
      throw;
    }
  }
  return res;
}

}  // namespace ky
