# Package sources compiled on their own rather than in a batch with the others of their library
# (velto_batch_library_files): each shares a name at file scope with another file of its
# package. Paths are relative to the top of the checkout.
set(VELTO_UNBATCHED_SOURCES
  app/chat_services/src/transcripts/transcript_splits.cpp
  app/chat_ui/src/lines/card_layout.cpp
  app/contact_stores/src/ui/contact_entry_list.cpp
  app/create/src/create_cloud_sync.cpp
  app/e2e/src/velto_e2e_files.cpp
  app/find_device/src/locate_zavevid.cpp
  app/one/src/wire_transcripts.cpp
  app/selfie/src/ui/video_message_page.cpp
  app/session_share/src/ui/mutual_contacts_section.cpp
  app/ui/src/velto_label_pill.cpp
  app/ui/src/velto_menu_sheet.cpp
  app/zavevid/src/velto_zavevid.cpp
)
