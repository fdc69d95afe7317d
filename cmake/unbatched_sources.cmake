# Sources compiled on their own rather than in a batch with the others of their target
# (velto_batch_files in VeltoPackage.cmake): each defines a name at file scope (a constant, a
# helper) that another file of its target defines too, so the two cannot share a batch. A batch
# that fails on such a clash names the two files (scripts/batch_compile); list the newer one
# here, or rename its name. Paths are relative to the top of the checkout.
set(VELTO_UNBATCHED_SOURCES
)
