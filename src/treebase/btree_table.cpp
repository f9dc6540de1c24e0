// The table of open trees and the dispatcher: every operation loads the state of the tree
// named in the call, runs on it and stores it back; creation, opening and emptying of trees;
// tree errors and damaged files sent down the anomaly road.
#include <algorithm>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/records/RecordFileService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/btree.h"

namespace ky::treebase {

Moteur& Moteur::Instance() {
  static Moteur m;
  return m;
}

Moteur::Moteur() = default;

RecordFileService& Moteur::Fic() {
  static RecordFileService service;
  return service;
}

namespace {

// Every tree error and every damaged file means the indexes no longer match their data:
// the rebuild notice must say so.
[[noreturn]] void Signale(const ErreurArbre& e, const std::string& chemin) {
  KyDec kd;
  kd.MarqueRecons() = "O";
  KyNbCh nb;
  KyAno ano;
  if (e.numero > 0) {
    ano.AnoGest("Erreur Sur le B-Arbre No :@" + nb.TexteNb(e.numero) + "@");
  }
  std::string m =
      "Index Endommagé :@"_cp + chemin + "@ Bloc" + nb.TexteNb(e.bloc) + " : " + e.message;
  std::string origine = "KyBa";
  ano.AnoCom(m, origine);
}

}  // namespace

void Moteur::BA(const std::string& fonct, std::int16_t nf, std::string& cle, std::int32_t& nec,
                std::int16_t l, const std::string& nat, const std::string& chemin,
                std::int16_t& erba) {
  const char f = fonct.size() == 1 ? fonct[0] : '?';
  if (f == 'S' && ReponseConnue(nf, cle, nec, erba, &cle)) return;
  if ((f == 'N' || f == 'P') && PasDansFeuille(nf, f == 'N', cle, nec, erba)) return;
  Opere(f, nf, cle, &cle, nec, l, nat, chemin, erba);
}

void Moteur::BA(char f, std::int16_t nf, const std::string& cle, std::int32_t& nec,
                std::int16_t& erba) {
  if (f == 'S' && ReponseConnue(nf, cle, nec, erba)) return;
  static const std::string kRien;
  Opere(f, nf, cle, nullptr, nec, 0, kRien, kRien, erba);
}

void Moteur::Opere(char f, std::int16_t nf, std::string_view cle, std::string* rendue,
                   std::int32_t& nec, std::int16_t l, const std::string& nat,
                   const std::string& chemin, std::int16_t& erba) {
  if (nf < 1 || nf > kMaxArbres) {
    // Outside the table: refused before anything changes; the files are untouched.
    KyNbCh nb;
    KyAno ano;
    std::string m = "Numéro d'Arbre Hors Limites :@"_cp + nb.TexteNb(nf) + "@";
    std::string origine = "BA";
    ano.AnoCom(m, origine);
  }
  nf_ = nf;
  if (f == 'O' || f == 'C') {
    OublieIndice(nf);
    OublieRacine(nf);
    memo_nf_ = 0;
    dg_ecrits_[static_cast<std::size_t>(nf)].valide = false;
    OublieSains();
    differes_[nf].actif = false;
  }
  // What was kept of the tree's searches goes with the first write.
  if (f != 'S' && f != 'G' && f != 'F' && f != 'L' && f != 'N' && f != 'P') OublieReponses(nf);
  cle_.assign(cle);
  enr_ = nec;
  bool trouve = false;
  try {
    if (f == 'O') {
      table_[nf] = EtatArbre{};
      w_ = EtatArbre{};
      chemins_[nf] = chemin;
      Ouvre();
    } else if (f == 'C') {
      w_ = EtatArbre{};
      chemins_[nf] = chemin;
      w_.h.lc = l;
      w_.h.nature = nat.empty() ? ' ' : nat[0];
      Fic().OuvFichBA(chemins_[nf], nf_);
      w_.nb_blocs = Fic().NbEnr(nf_);
      CreeBA();
      w_.cur_bloc = static_cast<std::uint32_t>(w_.h.racine);
      w_.cur_pos = 0;
    } else {
      if (table_[nf].long_bloc == 0 && differes_[nf].actif) OuvreDiffere(f == 'T');
      if (table_[nf].long_bloc == 0) Erreur(ErreurBa::NonOuvert);
      w_ = table_[nf];
      g_.Fixe(w_.h.lc, w_.h.ordre);
      switch (f) {
        case 'I':
          IBA(cle_, enr_);
          break;
        case 'J':
          IBA(cle_, enr_, true);
          break;
        case 'S':
          enr_ = SBA(cle_, g_.lc).e;
          break;
        case 'G':
          trouve = GBA(cle_, l, enr_);
          break;
        case 'F':
          FBA(cle_, enr_);
          break;
        case 'L':
          LBA(cle_, enr_);
          break;
        case 'N':
          NBa(cle_, enr_);
          break;
        case 'P':
          PBA(cle_, enr_);
          break;
        case 'D':
          DBA(cle_, enr_);
          break;
        case 'T':
          CreeBA();
          w_.cur_bloc = 0;
          w_.cur_pos = 0;
          break;
        default:
          Erreur(ErreurBa::OperationInconnue);
      }
    }
    w_.long_bloc = kBloc;
    table_[nf] = w_;
    if (f == 'I' || f == 'J' || f == 'D') EcritDG();
    if (f == 'S') RetientReponse(nf, cle_, enr_);
  } catch (const ErreurArbre& e) {
    OublieIndice(nf);
    OublieRacine(nf);
    Signale(e, chemins_[nf]);
  } catch (const KyError& e) {
    OublieIndice(nf);
    OublieRacine(nf);
    // A disk error in the middle of an operation: the index may be half-updated.
    KyDec kd;
    kd.MarqueRecons() = "O";
    KyAno ano;
    std::string m = e.Description();
    std::string origine = "BA";
    ano.AnoCom(m, origine);
  }

  // The key goes back cut or padded to the key length when the caller's text has that length.
  if (rendue == nullptr) {
  } else if (static_cast<int>(rendue->size()) == w_.h.lc) {
    rendue->assign(cle_, 0, std::min<size_t>(cle_.size(), w_.h.lc));
    rendue->resize(w_.h.lc, ' ');
  } else {
    *rendue = cle_;
  }
  nec = enr_;
  switch (f) {
    case 'S':
    case 'F':
    case 'L':
    case 'N':
    case 'P':
      erba = enr_ == 0 ? StatutBa::Absent : StatutBa::Trouve;
      break;
    case 'G':
      erba = enr_ == 0 ? StatutBa::Absent : (trouve ? StatutBa::Trouve : StatutBa::Suivante);
      break;
    default:
      break;
  }
}

void Moteur::Ouvre() {
  OublieIndice(nf_);
  OublieRacine(nf_);
  Fic().OuvFichBA(chemins_[nf_], nf_);
  w_.nb_blocs = Fic().NbEnr(nf_);
  if (w_.nb_blocs < 2) Endommage("fichier trop court", 1);
  Tampon t;
  Lire(1, t);
  std::string faute = DecodeEntete(t, w_.nb_blocs, w_.h);
  if (!faute.empty()) Endommage("en-tête : "_cp + faute, 1);
  g_.Fixe(w_.h.lc, w_.h.ordre);
  if (w_.h.racine != 0) LireVue(static_cast<std::uint32_t>(w_.h.racine), t, 1);
  if (w_.h.tete_noeuds <= w_.nb_blocs) {
    Lire(static_cast<std::uint32_t>(w_.h.tete_noeuds), t);
    if (t[g_.l + 3] != '\0') Endommage("chaîne des blocs libres invalide"_cp, w_.h.tete_noeuds);
  }
  w_.cur_bloc = static_cast<std::uint32_t>(w_.h.racine);
  w_.cur_pos = 0;
}

void Moteur::Declare(std::int16_t nf, const std::string& chemin, std::int16_t lc, char nature,
                     bool absent) {
  if (nf < 1 || nf > kMaxArbres) {
    std::string c;
    std::int32_t e = 0;
    std::int16_t st = 0;
    BA("?", nf, c, e, 0, {}, {}, st);  // refused: out of bounds
  }
  chemins_[nf] = chemin;
  differes_[nf] = Differe{true, lc, nature, absent};
  table_[nf] = EtatArbre{};
  dg_ecrits_[static_cast<std::size_t>(nf)].valide = false;
  OublieReponses(nf);
  OublieIndice(nf);
  OublieRacine(nf);
  if (memo_nf_ == nf) memo_nf_ = 0;
  OublieSains();
}

void Moteur::OuvreDiffere(bool vider) {
  const Differe d = differes_[nf_];
  if (d.absent && !vider) {
    Endommage("fichier d'index absent alors que son fichier de données a des enregistrements"_cp,
              1);
  }
  differes_[nf_].actif = false;
  memo_nf_ = 0;
  dg_ecrits_[static_cast<std::size_t>(nf_)].valide = false;
  w_ = EtatArbre{};
  try {
    if (d.absent) throw ErreurArbre{0, {}, 0};  // made anew below, never read
    Ouvre();
  } catch (const ErreurArbre&) {
    if (!vider) throw;
    // Emptying a damaged index: made anew with the key length and nature of its program.
    memo_nf_ = 0;
    w_ = EtatArbre{};
    w_.h.lc = d.lc;
    w_.h.nature = d.nature;
    Fic().OuvFichBA(chemins_[nf_], nf_);
    w_.nb_blocs = Fic().NbEnr(nf_);
    CreeBA();
  }
  w_.cur_bloc = static_cast<std::uint32_t>(w_.h.racine);
  w_.cur_pos = 0;
  w_.long_bloc = kBloc;
  table_[nf_] = w_;
}

void Moteur::CreeBA() {
  OublieSains();  // the file starts again: no node of it is known
  OublieIndice(nf_);
  OublieRacine(nf_);
  dg_ecrits_[static_cast<std::size_t>(nf_)].valide = false;
  int m = w_.h.lc >= 1 ? OrdreArbre(w_.h.lc) : 0;
  if (m < 4) Erreur(ErreurBa::CleTropLongue);
  w_.h.ordre = m;
  w_.h.niveaux = 0;
  w_.h.cles = 0;
  w_.h.noeuds = 0;
  w_.h.racine = 0;
  w_.h.tete_noeuds = 2;
  w_.h.tete_enr = 0;
  g_.Fixe(w_.h.lc, m);
  EcritDG();
  Tampon t;
  t.fill('\0');
  Ecrire(2, t);
}

const EtatArbre& Moteur::Etat(std::int16_t nf) {
  std::int32_t e = 0;
  std::string c;
  std::int16_t st = 0;
  if (nf >= 1 && nf <= kMaxArbres && table_[nf].long_bloc == 0 && differes_[nf].actif) {
    std::string chemin = chemins_[nf];
    BA("O", nf, c, e, 0, {}, chemin, st);
  }
  if (nf < 1 || nf > kMaxArbres || table_[nf].long_bloc == 0) {
    BA("?", nf, c, e, 0, {}, {}, st);  // refused: out of bounds or tree error 36
  }
  return table_[nf];
}

Geometrie Moteur::Geo(std::int16_t nf) {
  const EtatArbre& e = Etat(nf);
  Geometrie g;
  g.Fixe(e.h.lc, e.h.ordre);
  return g;
}

void Moteur::LireBlocBrut(std::int16_t nf, std::uint32_t b, Tampon& t) {
  Etat(nf);
  ++lectures;
  Fic().LireBloc(nf, static_cast<std::int32_t>(b), std::span<char>(t.data(), t.size()));
}

}  // namespace ky::treebase
