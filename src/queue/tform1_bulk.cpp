/*
 * Undoes the queue's last bulk change through form11; nothing happens during a run.
 */
#include "app/app.h"
#include "bulk/tform11.h"
#include "queue/tform1.h"

void TForm1::KumoaryhmamuokkausClick() {
  if (run_active) return;
  app().form11().kumoa_viimeisin(TForm11::Caller::queue);
}
