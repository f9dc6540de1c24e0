// ListeEcrSaisies: from journal entry (F4), the listing of the entries of the current journal
// between two numbers, the first proposed being the first entry keyed since the journal was
// opened; the multisite variant also copies the movements into the interface buffer.
#include <string>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/journals/editions/editions.h"
#include "ledger/journals/editions/editions_internal.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

std::int64_t Nombre(const std::string& t) {
  const std::string n = TrimBlanksEnd(std::string(KyNbCh::FRD(t)));
  return n.empty() ? 0 : std::atoll(n.c_str());
}

// The first entry keyed since the journal was opened, or the next one still there when it was
// deleted since; "" when no entry was keyed.
std::string PropositionDebut(CgData& d) {
  const EtatSaisie& e = Etat();
  if (e.NoJaCour < 0 || e.NoJaCour >= static_cast<int>(e.TabJaUtil.size())) return "";
  const JaUtil& ja = e.TabJaUtil[static_cast<std::size_t>(e.NoJaCour)];
  if (!ja.EcrFaite || ja.CodeJa != d.buf.CODJA) return "";
  std::string cle = d.buf.CODJA + ja.OrdDeb;
  bool trouve = false, sup = false;
  KyBa().RGenCle(d.NBa(CgIndex::Ecrno), cle, d.NF(CgFile::Ecrit), trouve, sup);
  if ((trouve || sup) && d.buf.CODJAM == d.buf.CODJA) {
    std::string ordre, mvt;
    DecodeOrdMvt(d.buf.ORDM, d.buf.NOMVTM, ordre, mvt);
    return ordre;
  }
  return editions::PremiereEcriture(d);
}

}  // namespace

void ListeEcrSaisies(CgData& d) {
  KySaisie ks;
  ks.MemEcrSais();
  const std::string codja = d.buf.CODJA;
  const std::string nomja = d.buf.NOMJA;
  std::string debut = PropositionDebut(d);
  const std::string propFin = editions::DerniereEcriture(d);
  // The journal's buffers as the entry had them: the searches above read movements only.
  std::string fin;
  bool multisite = false;
  for (;;) {
    std::int16_t tr = 0;
    editions::SaiNoEcriture(d, "DEBUT D'EDITION", debut, tr, true);
    if (Nombre(debut) == 0) {
      ks.ResEcrSais();
      return;
    }
    if (Nombre(fin) == 0) fin = propFin;
    editions::SaiNoEcriture(d, "FIN   D'EDITION", fin, tr, false);
    if (EstRetour(tr) || Nombre(fin) == 0 || Nombre(fin) < Nombre(debut)) {
      continue;
    }
    multisite = false;
    if (KyNbCh::Zero(VarMvt().SoldeEcriture)) {
      std::string l = "[@NRedim,[I,INTEGRATION MULTISITE,B]]";
      ks.Mates(l);
      ks.MesSR("I", "B", "Ecritures à Transmettre sur d'Autres Ordinateurs"_cp, false, true);
      ks.SaisL("I", multisite, tr, "B");
      if (EstRetour(tr)) continue;
      if (EstAbandon(tr)) {
        ks.ResEcrSais();
        return;
      }
    }
    break;
  }
  // The interface buffer is opened at the first transmission of the run: an earlier buffer
  // that still holds movements is replaced only when the user says so, in answer to a question
  // asked now. Kept, the listing goes on without transmission. It is written whole under a name
  // of its own and put in place when the entry ends: a stop leaves no buffer cut short.
  if (multisite && !TampCGOuvert() && !OuvTampCGEntier()) {
    ks.AfficheCentre(ks.NbLigne() - 4, "I",
                     "Fichier d'Interface non Ouvert : Edition sans Transmission", true);
    multisite = false;
  }
  KyImp imp;
  imp.OuvEdt("Liste des Ecritures Saisies", {.NumPage = true});
  imp.EdtDeb();
  imp.EdTitre(multisite ? "LISTE DES ECRITURES A INTEGRER" : "LISTE DES ECRITURES SAISIES", "G",
              true);
  std::string mode = multisite ? "I" : "O";
  EdtJaMois(d,
            "Journal " + TrimBlanksEnd(codja) + " " + TrimBlanksEnd(nomja) +
                " - Ecriture de Début "_cp + std::to_string(Nombre(debut)),
            mode, std::to_string(Nombre(debut)), std::to_string(Nombre(fin)), false, true, false);
  imp.EdtFin(false);
  imp.CloEdt(false);
  ks.ResEcrSais();
}

}  // namespace ky
