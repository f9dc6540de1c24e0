// The automatic lettering of a loaded table (LetAuto) by its five methods.
//
// Every method works on the free movements (not excluded, neither lettered nor partially
// lettered) and on amounts in whole cents signed by their sense, so a total is zero exactly
// when it is zero to the cent. Each method is written so that one pass over the table does its
// work: per-key prefix sums for the piece numbers and the due dates, queues of candidates by
// amount for the identical amounts and the amount equal to a balance. The groups formed, their
// dates and the order in which movements are lettered are those of the plain definition: for
// each method, the candidate it takes is always the first one in table order.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/lettering/lettering.h"
#include "platform/base/cp1252.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

class Lettreur {
 public:
  Lettreur(TableLettrage& t, std::int32_t noEnrCour, const std::vector<std::int32_t>& exclus,
           const SuiviLettrage& suivi)
      : t_(t), n_(t.NbLet()), cour_(noEnrCour), suivi_(suivi) {
    libre_.assign(static_cast<std::size_t>(n_) + 1, 0);
    signe_.assign(static_cast<std::size_t>(n_) + 1, 0);
    std::vector<char> exclu(static_cast<std::size_t>(n_) + 1, 0);
    for (std::int32_t i : exclus) {
      if (i >= 1 && i <= n_) exclu[static_cast<std::size_t>(i)] = 1;
    }
    for (std::int32_t i = 1; i <= n_; ++i) {
      const EltLet& x = t_[i];
      libre_[static_cast<std::size_t>(i)] =
          !exclu[static_cast<std::size_t>(i)] && x.DATLETL == 0 && x.DATLETPL == 0;
      signe_[static_cast<std::size_t>(i)] = x.Signe();
    }
  }

  ResultatLetAuto Lance(const MethodesLettrage& m) {
    if (n_ <= 1) return r_;
    bool premiere = true;
    bool change = true;
    while (change) {
      change = false;
      if (premiere && m.piece) change |= Piece();
      if (premiere && m.echVal) change |= Echeance();
      if (m.soldeNul) change |= SoldeNul();
      if (premiere && m.mtIdent) change |= MontantIdentique(m.sensOppose);
      if (m.mtEgalSolde) change |= MontantEgalSolde();
      premiere = false;
    }
    return r_;
  }

 private:
  bool Libre(std::int32_t i) const { return libre_[static_cast<std::size_t>(i)] != 0; }
  std::int64_t Signe(std::int32_t i) const { return signe_[static_cast<std::size_t>(i)]; }
  std::int64_t Cents(std::int32_t i) const {
    return static_cast<std::int64_t>(std::llround(t_[i].MTL * 100.0));
  }

  // Movement j lettered with the date of movement i.
  void Lettre(std::int32_t j, std::int32_t i) {
    EltLet& x = t_[j];
    x.DATLETL = t_[i].DATL;
    libre_[static_cast<std::size_t>(j)] = 0;
    r_.Lettre = true;
    if (x.NOENRL == cour_) r_.MvtCourLettre = true;
    if (suivi_.lettre) suivi_.lettre(t_, j);
  }
  void Titre(const std::string& titre) {
    if (suivi_.methode) suivi_.methode(titre);
  }

  // Methods 1 and 2: for I from the end, the group of I and every free earlier movement with
  // the same key is lettered with the date of I when its total is zero. While I is free no
  // movement of its key before it has been lettered by this method (a group takes all of
  // them), so the group's total is the prefix sum of the key's free movements up to I, and its
  // members are found by following each movement's previous one of the same key.
  template <class Key, class KeyOf>
  bool ParCle(KeyOf cle) {
    const auto taille = static_cast<std::size_t>(n_) + 1;
    std::unordered_map<Key, std::int32_t> dernier;
    dernier.reserve(taille);
    std::vector<std::int32_t> precedent(taille, 0);
    std::vector<std::int64_t> somme(taille, 0);
    std::vector<char> avecCle(taille, 0);
    for (std::int32_t i = 1; i <= n_; ++i) {
      if (!Libre(i)) continue;
      Key k{};
      if (!cle(i, k)) continue;
      const auto u = static_cast<std::size_t>(i);
      avecCle[u] = 1;
      auto [it, nouveau] = dernier.try_emplace(k, 0);
      precedent[u] = it->second;
      somme[u] = (nouveau ? 0 : somme[static_cast<std::size_t>(it->second)]) + Signe(i);
      it->second = i;
    }
    bool change = false;
    for (std::int32_t i = n_; i >= 1; --i) {
      const auto u = static_cast<std::size_t>(i);
      if (!Libre(i) || !avecCle[u] || somme[u] != 0) continue;
      Lettre(i, i);
      for (std::int32_t j = precedent[u]; j != 0; j = precedent[static_cast<std::size_t>(j)]) {
        if (Libre(j)) Lettre(j, i);
      }
      change = true;
    }
    return change;
  }

  bool Piece() {
    Titre("Lettrage Par No de Pièces"_cp);
    return ParCle<std::string_view>([this](std::int32_t i, std::string_view& k) {
      k = KyNbCh::FRD(std::string_view(t_[i].NOPL));
      return !k.empty();
    });
  }

  bool Echeance() {
    Titre("Lettrage Par Date Echéance/Valeur"_cp);
    return ParCle<std::int32_t>([this](std::int32_t i, std::int32_t& k) {
      k = t_[i].DATEVL;
      return k != 0;
    });
  }

  // Method 3: a running total of the free movements; each time it is back to zero, the free
  // movements since the last zero are lettered with the date of the one that brought it there.
  bool SoldeNul() {
    Titre("Lettrage Par Solde Nul");
    std::int64_t s = 0;
    std::int32_t p = 0;
    bool change = false;
    for (std::int32_t i = 1; i <= n_; ++i) {
      if (!Libre(i)) continue;
      s += Signe(i);
      if (s != 0) continue;
      for (std::int32_t j = p + 1; j <= i; ++j) {
        if (Libre(j)) Lettre(j, i);
      }
      p = i;
      change = true;
    }
    return change;
  }

  // Method 4: each free movement of the opposite sense takes the first free movement of the
  // other sense with exactly its amount; the pair gets the date of the later one. Candidates
  // (movements not of that sense) wait in queues by amount and sense, in table order; a
  // candidate leaves its queue only by being taken, so the first free one is at the head.
  bool MontantIdentique(const std::string& sensOppose) {
    Titre("Lettrage Par Rapprochement de Montant Identique");
    struct File {
      std::string sens;
      std::vector<std::int32_t> idx;
      std::size_t tete = 0;
    };
    std::unordered_map<std::int64_t, std::vector<File>> files;
    files.reserve(static_cast<std::size_t>(n_));
    for (std::int32_t j = 1; j <= n_; ++j) {
      if (!Libre(j) || t_[j].SENSL == sensOppose) continue;
      std::vector<File>& parSens = files[Cents(j)];
      auto f = std::find_if(parSens.begin(), parSens.end(),
                            [&](const File& x) { return x.sens == t_[j].SENSL; });
      if (f == parSens.end()) f = parSens.insert(parSens.end(), File{t_[j].SENSL, {}, 0});
      f->idx.push_back(j);
    }
    bool change = false;
    for (std::int32_t i = 1; i <= n_; ++i) {
      if (!Libre(i) || t_[i].SENSL != sensOppose) continue;
      auto f = files.find(Cents(i));
      if (f == files.end()) continue;
      File* meilleure = nullptr;
      for (File& x : f->second) {
        if (x.sens == t_[i].SENSL || x.tete == x.idx.size()) continue;
        if (meilleure == nullptr || x.idx[x.tete] < meilleure->idx[meilleure->tete]) {
          meilleure = &x;
        }
      }
      if (meilleure == nullptr) continue;
      const std::int32_t j = meilleure->idx[meilleure->tete++];
      const std::int32_t k = std::max(i, j);
      Lettre(j, k);
      Lettre(i, k);
      change = true;
    }
    return change;
  }

  // Method 5: a running total S of the free movements; after each one, the first later free
  // movement whose signed amount clears S is lettered with its own date, and every free
  // movement up to the current one with that date; S starts again from zero. Candidates wait
  // in lists by signed amount, in table order; K only grows, so a candidate at or before K, or
  // already lettered, is passed for good.
  bool MontantEgalSolde() {
    Titre("Par Recherche de Mt Egal à un Solde"_cp);
    struct Liste {
      std::vector<std::int32_t> idx;
      std::size_t tete = 0;
    };
    std::unordered_map<std::int64_t, Liste> listes;
    listes.reserve(static_cast<std::size_t>(n_));
    for (std::int32_t j = 1; j <= n_; ++j) {
      if (Libre(j)) listes[Signe(j)].idx.push_back(j);
    }
    std::int64_t s = 0;
    std::int32_t bas = 0;  // every free movement up to here has been lettered
    bool change = false;
    for (std::int32_t k = 1; k <= n_; ++k) {
      if (!Libre(k)) continue;
      s += Signe(k);
      auto f = listes.find(-s);
      if (f == listes.end()) continue;
      Liste& l = f->second;
      while (l.tete < l.idx.size() && (l.idx[l.tete] <= k || !Libre(l.idx[l.tete]))) ++l.tete;
      if (l.tete == l.idx.size()) continue;
      const std::int32_t j = l.idx[l.tete++];
      Lettre(j, j);
      for (std::int32_t m = bas + 1; m <= k; ++m) {
        if (Libre(m)) Lettre(m, j);
      }
      bas = k;
      s = 0;
      change = true;
    }
    return change;
  }

  TableLettrage& t_;
  std::int32_t n_;
  std::int32_t cour_;
  const SuiviLettrage& suivi_;
  std::vector<char> libre_;
  std::vector<std::int64_t> signe_;
  ResultatLetAuto r_;
};

}  // namespace

bool OptionLet(const std::string& compte, const std::string& societe) {
  return OptionLetCpt(compte, societe) == "O";
}

std::string SensOppose(const std::string& SENSCPT) {
  return SENSCPT == "L" ? "C" : SensInverse(SENSCPT);
}

MethodesLettrage MethodesDuCompte(const CgData& d) {
  const CgBuffers& b = d.buf;
  MethodesLettrage m;
  m.piece = OptionLet(b.LetPiecePc, b.LetPiece);
  m.echVal = OptionLet(b.LetEchValPc, b.LetEchVal);
  m.soldeNul = OptionLet(b.LetSoldeNulPc, b.LetSoldeNul);
  m.mtIdent = OptionLet(b.LetMtIdentPc, b.LetMtIdent);
  m.mtEgalSolde = OptionLet(b.LetMtEgalSoldePc, b.LetMtEgalSolde);
  m.sensOppose = SensOppose(b.SENSCPT);
  return m;
}

ResultatLetAuto LetAuto(TableLettrage& t, const MethodesLettrage& m, std::int32_t NoEnrCour,
                        const std::vector<std::int32_t>& Exclus, const SuiviLettrage& suivi) {
  Lettreur l(t, NoEnrCour, Exclus, suivi);
  return l.Lance(m);
}

}  // namespace ky
