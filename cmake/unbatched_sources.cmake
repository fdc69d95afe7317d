# Sources compiled on their own rather than in a batch with the others of their target
# (velto_batch_files in VeltoPackage.cmake): each defines a name at file scope (a constant, a
# helper) that another file of its target defines too, so the two cannot share a batch. A batch
# that fails on such a clash names the two files (scripts/batch_compile); list the newer one
# here, or rename its name. Paths are relative to the top of the checkout.
set(VELTO_UNBATCHED_SOURCES
  app/chat_ui/src/groups/group_info_page.cpp
  app/chat_ui/src/lines/card_layout.cpp
  app/chat_ui/src/lines/content_layout.cpp
  app/contact_stores/src/ui/contact_entry_list.cpp
  app/contact_stores/src/ui/duplicates_page.cpp
  app/contact_stores/src/ui/store_contacts_page.cpp
  app/contact_stores/src/ui/store_dialogs.cpp
  app/contact_stores/src/ui/stores_page.cpp
  app/contact_stores/src/ui/velto_contacts_screen.cpp
  app/create/src/create_cloud_sync.cpp
  app/create/src/ui/create_overlay_sheet.cpp
  app/create/src/ui/create_sound_sheet.cpp
  app/create/src/ui/create_words_sheet.cpp
  app/create/test/ui/create_publish_test.cpp
  app/device/src/contact_entry.cpp
  app/device_contacts/src/ui/contact_colour_sheet.cpp
  app/device_contacts/src/ui/contact_palette_views.cpp
  app/device_contacts/src/ui/device_contact_page.cpp
  app/device_contacts/src/ui/device_contacts_list.cpp
  app/device_contacts/src/ui/geo_pie_chart.cpp
  app/device_contacts/src/ui/phone_number_menu.cpp
  app/device_contacts/test/contact_colours_test.cpp
  app/e2e/src/signed_device_list.cpp
  app/e2e/src/velto_e2e.cpp
  app/e2e/src/velto_e2e_files.cpp
  app/find_device/src/locate_zavevid.cpp
  app/find_device/src/ui/find_device_listening.cpp
  app/find_device/src/ui/locate_zavevid_pane.cpp
  app/map/src/place_address.cpp
  app/map/src/spot_picker.cpp
  app/media/src/ui/inline_video.cpp
  app/media/src/ui/video_controls.cpp
  app/members/src/ui/avatar_painting.cpp
  app/notes/src/services/notes_sync.cpp
  app/notes/src/ui/sheet_editor.cpp
  app/one/src/wire_friends.cpp
  app/one/src/wire_map.cpp
  app/one/src/wire_transcripts.cpp
  app/one/src/zavevid_home.cpp
  app/parody_voice/src/parody_voice_welcome.cpp
  app/selfie/src/ui/video_message_page.cpp
)
