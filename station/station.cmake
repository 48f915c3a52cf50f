# What orvalon_station needs beyond the station link: the statistics log and the module
# registry live in orvalon_cloud, which links orvalon_station in turn. The two static libraries
# form a cycle on purpose (DeviceManager logs and fills the registry; the cloud code reads the
# station's identity); CMake repeats the pair on the link line so every symbol resolves.
# orvalon_cloud is defined after this folder; the name is resolved when the build is generated.
target_link_libraries(orvalon_station PUBLIC orvalon_cloud)
