// The viewer of a generated text on the terminal, its save into the system files folder, and
// the run of one generation: a generation stopped by the dictionary shows its message and the
// program returns to the menu, with the text written so far in the viewer.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/base/cp1252.h"
#include "platform/base/metrics.h"
#include "platform/base/safe_files.h"
#include "platform/screen/control.h"
#include "shared/context/KyDec.h"
#include "system/gen/GenCode.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace {

// Calls the box by member name, so the one supplied by the application, if there is one, can stand
// in for the built-in KyMessage.
void Message(const std::string& g, const std::string& t, const std::string& m) {
  KyDec kd;
  const ObjectRef box = kd.DllMessage() ? kd.DllMessage() : std::make_shared<KyMessage>();
  CallByNameV(box, "Message",
              {Value(g), Value(t), Value(m), Value(std::string()), Value(std::int64_t{0})});
}

}  // namespace

// Writes to a temporary file beside the target and renames it at the end, so an earlier save stays
// whole if anything fails. On failure the temporary file is removed and false is returned.
bool EnregistreTexteGenere(const std::string& chemin) {
  const std::string temp = chemin + ".tmp";
  const int fd = CreateNew(temp);
  if (fd < 0) return false;
  const std::string t = TexteGenere::Get().Texte() + "\r\n";
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < t.size()) {
    // A write may take just part of the data, so the loop resumes after the bytes accepted. Zero
    // counts as a failure, since retrying it could loop for ever.
    const ssize_t n = ::write(fd, t.data() + done, t.size() - done);
    if (n <= 0) {
      ok = false;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  // Flushed before the rename, so that the final name does not come to designate data not yet on
  // disk.
  ok = ok && ::fsync(fd) == 0;
  // The close stands on the left of && so that the descriptor is released even after a failed
  // write.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), chemin.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

// Redraws the whole page after each key, from the first line haut and the first column gauche,
// until Escape, F10 or an abandon.
void VoirTexteGenere(const std::string& titre) {
  KyDec kd;
  KySaisie ks;
  const std::vector<std::string>& lignes = TexteGenere::Get().Lignes();
  const std::int32_t total = static_cast<std::int32_t>(lignes.size());
  std::int32_t haut = 0;
  std::size_t gauche = 0;  // the first column shown: long lines scroll sideways
  std::string bas =
      "Flèches, Page Haut/Bas, Début/Fin : Défilement - F2 : Enregistrer - Echap : Quitter"_cp;
  // The text takes the whole window, whatever the screen before it left.
  if (auto main = std::dynamic_pointer_cast<Control>(kd.FApp())) {
    const int lignes = static_cast<int>(main->height / metrics::kTwipsPerRow) - 3;
    if (lignes > ks.NbLigne()) ks.DimensionFeuille(static_cast<std::int16_t>(lignes), -1);
  }
  for (;;) {
    ks.EffaceEcran(false);
    ks.Titre("Génération de Code"_cp + (titre.empty() ? "" : " - " + titre));
    const std::int32_t page = std::max<std::int32_t>(ks.NbLigne() - 3, 1);
    // Keeps the last page full: with 100 lines and a page of 20, haut stops at 80. A text shorter
    // than the page starts at 0.
    if (haut > total - page) haut = std::max<std::int32_t>(total - page, 0);
    const std::size_t largeur = static_cast<std::size_t>(std::max(ks.NbCol() - 1, 10));
    for (std::int32_t r = 0; r < page && haut + r < total; ++r) {
      const std::string& l = lignes[static_cast<std::size_t>(haut + r)];
      // Characters are single bytes in cp1252, so a byte offset is also a screen column.
      if (l.size() > gauche) ks.Affiche(r + 1, 1, "N", l.substr(gauche, largeur));
    }
    ks.MesBasEcran("N", bas);
    std::string touche;
    std::int16_t code = 0;
    ks.Saisie(touche, code);
    if (kd.AbandonSaisie() || code == kd.Esc() || code == kd.F10()) return;
    if (code == kd.FB()) {
      haut = std::min(haut + 1, std::max<std::int32_t>(total - page, 0));
    } else if (code == kd.FH()) {
      haut = std::max(haut - 1, 0);
    } else if (code == kd.PB()) {
      haut = std::min(haut + page, std::max<std::int32_t>(total - page, 0));
    } else if (code == kd.PH()) {
      haut = std::max(haut - page, 0);
    } else if (code == 39) {  // Right
      gauche += 10;
    } else if (code == 37) {  // Left
      // gauche is unsigned, so it is compared before subtracting; going below zero would wrap to a
      // huge column.
      gauche = gauche < 10 ? 0 : gauche - 10;
    } else if (code == 36) {  // Home
      haut = 0;
    } else if (code == 35) {  // End
      haut = std::max<std::int32_t>(total - page, 0);
    } else if (code == kd.F2()) {
      const std::string chemin = kd.DirFichSyst() + "GenCode.txt";
      bas = EnregistreTexteGenere(chemin) ? "Texte Enregistré dans "_cp + chemin
                                          : "Enregistrement Impossible : "_cp + chemin;
    }
  }
}

void MessageArret(const ArretGeneration& e) {
  Message("Probleme", "Génération Arrêtée"_cp, e.what());
}

// Empties the shared text, runs the generation, and opens the viewer even after a stop, returning
// false in that case. Other exceptions pass through and the viewer is not opened.
bool Genere(const std::string& titre, const std::function<void()>& generation) {
  TexteGenere::Get().InitGenCode();
  bool complet = true;
  try {
    generation();
  } catch (const ArretGeneration& e) {
    complet = false;
    MessageArret(e);
  }
  VoirTexteGenere(titre);
  return complet;
}

}  // namespace ky
