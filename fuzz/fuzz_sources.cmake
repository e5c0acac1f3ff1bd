# The fuzz entries and the sources each one reaches, shared by the libFuzzer build (fuzz/) and the replay
# test (tests/fuzz_replay), which builds them without libFuzzer.
set(fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz)
set(src_dir ${PROJECT_SOURCE_DIR}/src)

# name:entry function
set(MIRELO_FUZZ_ENTRIES
    m3u:fuzzM3u
    portal_envelope:fuzzPortalEnvelope
    store_file:fuzzStoreFile
    provider_records:fuzzProviderRecords
    portal_requests:fuzzPortalRequests
    xmltv:fuzzXmltv
)

set(mirelo_fuzz_models
    ${src_dir}/models/json_fields.cpp ${src_dir}/models/contents_type.cpp
    ${src_dir}/models/category_model.cpp ${src_dir}/models/channel_model.cpp
    ${src_dir}/models/program_model.cpp ${src_dir}/models/content_catalogue.cpp ${src_dir}/models/text_arena.cpp
    ${src_dir}/models/season_model.cpp ${src_dir}/models/episod_model.cpp
    ${src_dir}/models/playlist_model.cpp ${src_dir}/models/mark_codec.cpp)
set(mirelo_fuzz_envelope
    ${src_dir}/repositories/data_encode/scrambled_envelope.cpp
    ${src_dir}/repositories/data_encode/json_text.cpp
    ${src_dir}/repositories/data_encode/data_encode_repository.cpp)
file(GLOB mirelo_fuzz_portal ${PROJECT_SOURCE_DIR}/portal/*.cpp)
list(REMOVE_ITEM mirelo_fuzz_portal ${PROJECT_SOURCE_DIR}/portal/main.cpp)

set(MIRELO_FUZZ_SOURCES_m3u ${fuzz_dir}/m3u_fuzz.cpp ${src_dir}/repositories/content/m3u_parser.cpp
    ${src_dir}/repositories/content/json_string.cpp
    ${mirelo_fuzz_models})
set(MIRELO_FUZZ_SOURCES_portal_envelope ${fuzz_dir}/portal_envelope_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/portal/portal_scrambler.cpp ${mirelo_fuzz_envelope} ${mirelo_fuzz_models})
set(MIRELO_FUZZ_SOURCES_store_file ${fuzz_dir}/store_file_fuzz.cpp
    ${src_dir}/repositories/storage/store_frame.cpp ${src_dir}/repositories/storage/store_name.cpp
    ${src_dir}/repositories/storage/store_writer.cpp ${src_dir}/repositories/storage/key_value_store.cpp)
set(MIRELO_FUZZ_SOURCES_provider_records ${fuzz_dir}/provider_records_fuzz.cpp
    ${src_dir}/repositories/content/json_array_reader.cpp ${src_dir}/repositories/content/provider_lists.cpp
    ${src_dir}/repositories/content/provider_details.cpp ${mirelo_fuzz_models})
set(MIRELO_FUZZ_SOURCES_portal_requests ${fuzz_dir}/portal_requests_fuzz.cpp ${mirelo_fuzz_portal}
    ${mirelo_fuzz_envelope})
set(MIRELO_FUZZ_LIBS_portal_requests PkgConfig::HTTPLIB PkgConfig::SQLITE3 PkgConfig::LIBPQ Threads::Threads)
set(MIRELO_FUZZ_LIBS_store_file ZLIB::ZLIB)
set(MIRELO_FUZZ_SOURCES_xmltv ${fuzz_dir}/xmltv_fuzz.cpp
    ${src_dir}/repositories/guide/xmltv_import.cpp ${src_dir}/repositories/guide/xml_byte_reader.cpp
    ${src_dir}/repositories/guide/xml_utf8_transcoder.cpp ${src_dir}/repositories/guide/xmltv_programme_skipper.cpp
    ${src_dir}/repositories/guide/gzip_sniffing_inflater.cpp ${src_dir}/repositories/guide/guide_channel_matcher.cpp
    ${src_dir}/repositories/guide/channel_name_key.cpp ${src_dir}/repositories/guide/xmltv_time.cpp)
set(MIRELO_FUZZ_LIBS_xmltv ZLIB::ZLIB)
