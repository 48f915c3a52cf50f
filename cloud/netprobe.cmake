# The host-network probes read the name servers through the resolver library.
target_link_libraries(orvalon_cloud PUBLIC resolv)
